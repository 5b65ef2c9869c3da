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

// Shares of an amount add up to it to the cent; the cents that rounding down
// leaves go to the parts that lost most, the earlier first on a tie.
TEST(ShareOut, PartsAddUpToTheAmountToTheCent)
{
    const struct {
        const char* label;
        double amount;
        std::vector<double> weights;
        std::vector<double> shares;
    } cases[] = {
        {"proportional", 980, {0.10, 0.04}, {700, 280}},
        {"a cent left over goes first", 10.01, {1, 1, 1}, {3.34, 3.34, 3.33}},
        {"two cents left over", 0.05, {1, 1, 1}, {0.02, 0.02, 0.01}},
        {"largest loss first", 1, {1, 2}, {0.33, 0.67}},
        {"weights summing to 0 split evenly", 0.1, {0, 0, 0}, {0.04, 0.03, 0.03}},
        {"a zero weight gets nothing", 27, {10, 0, 20}, {9, 0, 18}},
        {"nothing to share", 0, {5, 7}, {0, 0}},
        {"no parts", 12, {}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> shares = norvelle::shareOut(c.amount, c.weights);
        EXPECT_EQ(shares, c.shares) << c.label;
        double sum = 0;
        for (double share : shares)
            sum += share;
        if (!shares.empty()) {
            EXPECT_NEAR(sum, c.amount, 1e-9) << c.label;
        }
    }
}
