/*
 * Checks formatReal, which writes a double as the shortest text that reads back to the same value
 * and keeps a point or an exponent so the text stays a real. It also gives names to the non-finite
 * values. Plain notation holds up to 1e20 and down to 1e-6, and an exponent is used beyond those.
 */
#include "util/real_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using norvelle::formatReal;

// 3 * 0.1 and 0.1 + 0.2 give the same double, hence the same text.
TEST(FormatReal, ShortestRoundTripTextWithPointOrExponent)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {1000.0, "1000.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {3 * 0.1, "0.30000000000000004"},
        {-2.675, "-2.675"},
        {123.456, "123.456"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-1.25e-10, "-1.25e-10"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatReal(c.value).toStdString(), c.text) << "for " << c.text;
}

TEST(FormatReal, NonFiniteValuesHaveNames)
{
    EXPECT_EQ(formatReal(std::nan("")), "NaN");
    EXPECT_EQ(formatReal(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(formatReal(-std::numeric_limits<double>::infinity()), "-Infinity");
}
