#pragma once

namespace norvelle {

// The money rounding applied to every stored amount: to two decimals, halves
// away from zero, after nudging the scaled value by 1e-7 away from zero so that
// amounts sitting a hair below a half after scaling (1.005, -2.675) still round
// outwards. NaN and the infinities give 0. A zero result is always +0.0, and a
// value too large to scale is returned as it is (it has no fraction anyway).
double round2(double x);

} // namespace norvelle
