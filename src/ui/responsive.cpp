/*
 * Each function tests fixed bounds in ascending order with strict comparisons, so a width at a
 * bound, e.g. 700, falls in the upper band (titleFontSize gives 24).
 */
#include "ui/responsive.h"

#include <cmath>
#include <limits>

namespace norvelle::Responsive {

namespace {

// An unbounded or unknown width is laid out as the widest band.
double effective(double width)
{
    // NaN and infinities both become infinity and pass every bound.
    return std::isfinite(width) ? width : std::numeric_limits<double>::infinity();
}

} // namespace

double titleFontSize(double width)
{
    const double w = effective(width);
    if (w < 420)
        return 18;
    if (w < 700)
        return 20;
    return 24;
}

double pagePadding(double width)
{
    const double w = effective(width);
    if (w < 420)
        return 12;
    if (w < 700)
        return 16;
    return 24;
}

double fontScale(double width)
{
    const double w = effective(width);
    if (w < 360)
        return 0.88;
    if (w < 700)
        return 0.94;
    if (w < 1100)
        return 1.0;
    return 1.08;
}

} // namespace norvelle::Responsive
