#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace norvelle {

double round2(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    double s = x * 100.0;
    // Beyond about 1.8e306 the scaling overflows; such a value is a whole
    // number already, and turning it into infinity would poison every sum.
    if (!std::isfinite(s))
        return x;
    s += s >= 0.0 ? 1e-7 : -1e-7;
    // std::round rounds halves away from zero. Adding +0.0 turns the -0.0 that
    // a tiny negative amount rounds to into 0.0, so no "-0.0" reaches a payload.
    return std::round(s) / 100.0 + 0.0;
}

std::vector<double> shareOut(double amount, const std::vector<double>& weights)
{
    const size_t n = weights.size();
    if (n == 0)
        return {};
    const double weightSum = std::accumulate(weights.begin(), weights.end(), 0.0);
    const bool even = weightSum == 0.0 || !std::isfinite(weightSum);
    // Beyond 2^53 cents a double holds no cent: split without rounding.
    if (!(std::fabs(amount) < 9e13)) {
        std::vector<double> shares(n);
        for (size_t i = 0; i < n; ++i)
            shares[i] = even ? amount / double(n) : amount * (weights[i] / weightSum);
        return shares;
    }
    const long long cents = std::llround(amount * 100.0);
    std::vector<long long> parts(n);
    std::vector<double> lost(n);
    long long given = 0;
    for (size_t i = 0; i < n; ++i) {
        const double exact = even ? double(cents) / double(n) : double(cents) * (weights[i] / weightSum);
        parts[i] = static_cast<long long>(std::floor(exact));
        lost[i] = exact - double(parts[i]);
        given += parts[i];
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lost[a] > lost[b]; });
    // In exact arithmetic 0 <= left < n; the loops also absorb a cent or two
    // of floating error from weights that nearly cancel out.
    long long left = cents - given;
    for (size_t k = 0; left > 0; ++k, --left)
        ++parts[order[k % n]];
    for (size_t k = 0; left < 0; ++k, ++left)
        --parts[order[n - 1 - k % n]];
    std::vector<double> shares(n);
    for (size_t i = 0; i < n; ++i)
        shares[i] = double(parts[i]) / 100.0 + 0.0;
    return shares;
}

} // namespace norvelle
