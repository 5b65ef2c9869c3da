#pragma once

#include <vector>

namespace norvelle {

// The money rounding applied to every stored amount: to two decimals, halves
// away from zero, after nudging the scaled value by 1e-7 away from zero so that
// amounts sitting a hair below a half after scaling (1.005, -2.675) still round
// outwards. NaN and the infinities give 0. A zero result is always +0.0, and a
// value too large to scale is returned as it is (it has no fraction anyway).
double round2(double x);

// Splits an amount of whole cents into parts in proportion to the weights,
// so that the parts add up to the amount exactly: each part is rounded down
// to the cent, and the cents left over go one each to the parts that lost
// most by that, the earlier part first on a tie. Weights that add up to 0
// split the amount evenly. No weights give no parts.
std::vector<double> shareOut(double amount, const std::vector<double>& weights);

} // namespace norvelle
