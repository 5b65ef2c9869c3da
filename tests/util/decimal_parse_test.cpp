/*
 * Checks parseDecimal and parseWholeNumber, which turn user text into a double or a qint64 and
 * give std::nullopt for anything else. Both accept surrounding white space, a leading sign and
 * Arabic-Indic digits. The decimal reader also takes a dot or the Arabic decimal separator and an
 * exponent, and it refuses results that overflow or underflow to zero, as "1e-400" shows.
 */
#include "util/decimal_parse.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>

using norvelle::parseDecimal;
using norvelle::parseWholeNumber;

// Halves of a number such as ".5" and "5." count as complete. The largest double and the smallest
// denormal read back exactly, and a Latin dot among Arabic-Indic digits is accepted too.
TEST(ParseDecimal, ReadsFiniteNumbersInEitherScript)
{
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"0", 0.0},
        {u"42", 42.0},
        {u"007", 7.0},
        {u"-7.25", -7.25},
        {u"+3.5", 3.5},
        {u"0.1", 0.1},
        {u" \t12.5\n", 12.5},
        {u".5", 0.5},
        {u"-.5", -0.5},
        {u"5.", 5.0},
        {u"1e3", 1000.0},
        {u"2.5E-3", 0.0025},
        {u"-1e+2", -100.0},
        {u"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {u"5e-324", std::numeric_limits<double>::denorm_min()},
        // Arabic-Indic digits and the Arabic decimal separator.
        {u"\u0661\u0662\u066B\u0665", 12.5},
        {u"-\u0660\u066B\u0662\u0665", -0.25},
        {u"\u0663e\u0662", 300.0},
        {u"\u0661\u0660.5", 10.5},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const auto parsed = parseDecimal(text);
        ASSERT_TRUE(parsed.has_value()) << "for " << text.toStdString();
        EXPECT_EQ(*parsed, c.value) << "for " << text.toStdString();
    }
}

// Refused text includes commas and group separators, Latin or Arabic, a space inside the number,
// named non-finite values, hex, a single fraction character, and any trailing junk after a valid
// prefix.
TEST(ParseDecimal, RefusesAnythingButOneWholeFiniteNumber)
{
    const char16_t* const refused[] = {
        u"", u"   ", u".", u"-", u"+", u"--1", u"+-1", u"- 1",
        u"nan", u"NaN", u"inf", u"-inf", u"Infinity", u"infinity",
        u"0x1A", u"1,000", u"1 000", u"1\u066C000", u"1\u060C5",
        u"12abc", u"1.2.3", u"1..2", u"e5", u"1e", u"1e+", u"1.5e2.5", u"1e5x",
        u"1e400", u"-1e400", u"1e-400",
        u"\u0661\u0662a", u"\u00BD",
    };
    for (const char16_t* text : refused) {
        const QString qtext = QString::fromUtf16(text);
        EXPECT_EQ(parseDecimal(qtext), std::nullopt) << "for '" << qtext.toStdString() << "'";
    }
}

TEST(ParseWholeNumber, ReadsSignedDigitsWithinRange)
{
    const struct {
        const char16_t* text;
        qint64 value;
    } cases[] = {
        {u"8080", 8080},
        {u" 42 ", 42},
        {u"-12", -12},
        {u"+3", 3},
        {u"\u0668\u0660\u0668\u0660", 8080},
        {u"9223372036854775807", std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseWholeNumber(text), c.value) << "for " << text.toStdString();
    }

    // Anything that is not plain digits is refused, even a decimal or exponent form that equals a
    // whole number. One past either end of qint64 is refused as well.
    const char16_t* const refused[] = {
        u"", u"-", u"abc", u"1.0", u"1.", u"1e3", u"0x10", u"12 34", u"\u0668\u066B\u0665",
        u"9223372036854775808", u"-9223372036854775809",
    };
    for (const char16_t* text : refused) {
        const QString qtext = QString::fromUtf16(text);
        EXPECT_EQ(parseWholeNumber(qtext), std::nullopt) << "for '" << qtext.toStdString() << "'";
    }
}
