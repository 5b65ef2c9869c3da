#include "util/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using norvelle::round2;

TEST(Round2, RoundsToCentsWithHalvesAwayFromZero)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double max = std::numeric_limits<double>::max();
    const struct {
        double value;
        double rounded;
        const char* label;
    } cases[] = {
        // Values a hair below a half once scaled, which the nudge carries outwards.
        {1.005, 1.01, "1.005"},
        {-1.005, -1.01, "-1.005"},
        {-2.675, -2.68, "-2.675"},
        {3 * 0.335, 1.01, "3 x 0.335"},
        {0.1 + 0.2, 0.3, "0.1 + 0.2"},
        // Exact halves of a cent go away from zero.
        {0.125, 0.13, "0.125"},
        {-0.125, -0.13, "-0.125"},
        {2.5, 2.5, "2.5"},
        {0.004999, 0.0, "0.004999"},
        // Large amounts keep their value.
        {1e15, 1e15, "1e15"},
        {-1e15, -1e15, "-1e15"},
        {999999999999999.9, 999999999999999.9, "999999999999999.9"},
        {123456789012.345, 123456789012.35, "123456789012.345"},
        // Too large to scale by 100: unchanged rather than infinite.
        {max, max, "max"},
        {-max, -max, "-max"},
        {std::nan(""), 0.0, "NaN"},
        {inf, 0.0, "+inf"},
        {-inf, 0.0, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round2(c.value), c.rounded) << "for " << c.label;
}

TEST(Round2, ZeroIsNeverNegative)
{
    // -0.0 would be written as "-0.0" in payloads.
    for (const double value : {-0.0, -0.001, -0.004999}) {
        EXPECT_EQ(round2(value), 0.0) << "for " << value;
        EXPECT_FALSE(std::signbit(round2(value))) << "for " << value;
    }
}
