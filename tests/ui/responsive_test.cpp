/*
 * Checks that title size, page padding and font scale switch to the upper band exactly at each
 * breakpoint, and that non-finite widths get the widest band's values.
 */
#include "ui/responsive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Responsive = norvelle::Responsive;

TEST(Responsive, BreakpointsBelongToTheUpperBand)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each row is a width and its three expected values; 359.9 and 699.5 show that a fraction
    // below a breakpoint stays in the lower band.
    const struct {
        double width;
        double title;
        double padding;
        double scale;
    } cases[] = {
        {0, 18, 12, 0.88},
        {359, 18, 12, 0.88},
        {359.9, 18, 12, 0.88},
        {360, 18, 12, 0.94},
        {419, 18, 12, 0.94},
        {420, 20, 16, 0.94},
        {699, 20, 16, 0.94},
        {699.5, 20, 16, 0.94},
        {700, 24, 24, 1.0},
        {1099, 24, 24, 1.0},
        {1100, 24, 24, 1.08},
        {std::nan(""), 24, 24, 1.08},
        {inf, 24, 24, 1.08},
        {-inf, 24, 24, 1.08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Responsive::titleFontSize(c.width), c.title);
        EXPECT_EQ(Responsive::pagePadding(c.width), c.padding);
        EXPECT_EQ(Responsive::fontScale(c.width), c.scale);
    }
}
