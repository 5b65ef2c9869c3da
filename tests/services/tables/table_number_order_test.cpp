#include "models/table_number_order.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace norvelle;

namespace {

QStringList sortedNumbers(QStringList numbers)
{
    std::vector<LocalTable> tables;
    for (const QString& n : numbers)
        tables.push_back(LocalTable{.number = n});
    sortTablesByNumber(tables);
    QStringList out;
    for (const LocalTable& t : tables)
        out << t.number;
    return out;
}

TEST(TableNumberOrder, WholeNumbersComeFirstByValueThenTextsByCharacterCodes)
{
    struct Case {
        QStringList given;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {{u"B"_qs, u"10"_qs, u"A"_qs, u"2"_qs, u"1"_qs}, {u"1"_qs, u"2"_qs, u"10"_qs, u"A"_qs, u"B"_qs}},
        // Leading zeros, signs and numbers past any integer type go by value.
        {{u"100000000000000000000000"_qs, u"99999999999999999999"_qs, u"007"_qs, u"-1"_qs, u"0"_qs, u"-20"_qs},
         {u"-20"_qs, u"-1"_qs, u"0"_qs, u"007"_qs, u"99999999999999999999"_qs, u"100000000000000000000000"_qs}},
        // Not whole numbers: empty, a lone sign, blanks, decimals, Arabic digits,
        // digits followed by letters; they follow every whole number, by text.
        {{u"1a"_qs, u""_qs, u"2.5"_qs, u"-"_qs, u" 3"_qs, u"٣"_qs, u"10"_qs, u"+4"_qs},
         {u"10"_qs, u""_qs, u" 3"_qs, u"+4"_qs, u"-"_qs, u"1a"_qs, u"2.5"_qs, u"٣"_qs}},
        // Equal values fall back to the text, so the order does not depend on
        // the order given.
        {{u"7"_qs, u"007"_qs, u"-0"_qs, u"0"_qs, u"00"_qs}, {u"-0"_qs, u"0"_qs, u"00"_qs, u"007"_qs, u"7"_qs}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortedNumbers(c.given), c.expected) << c.given.join(u',').toStdString();
        QStringList reversed(c.given.rbegin(), c.given.rend());
        EXPECT_EQ(sortedNumbers(reversed), c.expected) << "reversed: " << c.given.join(u',').toStdString();
    }
}

TEST(TableNumberOrder, IsAStrictWeakOrderingOverMixedNumbers)
{
    // Comparing mixed pairs by value when both are numbers and by text
    // otherwise would give 10 < 1a < 2 < 10; sorting with that is undefined.
    const QStringList numbers = {u"1"_qs,  u"2"_qs,  u"10"_qs, u"1a"_qs, u"9x"_qs, u"007"_qs, u"7"_qs,
                                 u""_qs,   u"-1"_qs, u"-0"_qs, u"0"_qs,  u"A"_qs,  u"a"_qs,   u"99999999999999999999"_qs,
                                 u"-"_qs,  u"١"_qs};
    for (const QString& a : numbers) {
        EXPECT_FALSE(tableNumberLess(a, a)) << a.toStdString();
        for (const QString& b : numbers) {
            if (a != b) {
                EXPECT_NE(tableNumberLess(a, b), tableNumberLess(b, a)) << a.toStdString() << " " << b.toStdString();
            }
            for (const QString& c : numbers) {
                if (tableNumberLess(a, b) && tableNumberLess(b, c)) {
                    EXPECT_TRUE(tableNumberLess(a, c)) << a.toStdString() << " " << b.toStdString() << " " << c.toStdString();
                }
            }
        }
    }
}

} // namespace
