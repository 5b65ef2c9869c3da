#include "util/money.h"

#include <cmath>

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

} // namespace norvelle
