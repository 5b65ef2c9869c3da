/*
 * Checks RsUnits' formatting of stock quantities and its unit tables. Quantities of 1000 or more
 * in g or ml switch to kg or L with at most three decimals; piece never switches. Entry units
 * belong to a base unit's family, and each has a case-sensitive factor.
 */
#include "services/stock/rs_units.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

using namespace norvelle;

// Quantities as every stock screen and the cart check show them.
TEST(RsUnits, DisplayMovesToKilogramsAndLitresFromAThousand)
{
    // For example, 1500 g shows as 1.5 kg, while 999.9996 g is tested against 1000 unrounded,
    // stays in grams, and only then rounds to "1000 g".
    const struct {
        const char* unit;
        double quantity;
        const char* text;
    } cases[] = {
        {"g", 1500, "1.5 kg"},
        {"g", 250, "250 g"},
        {"ml", 1000, "1 L"},
        {"g", -2500, "-2.5 kg"},
        {"piece", 2, "2 piece"},
        {"piece", 2500, "2500 piece"},
        {"g", 0.1234, "0.123 g"},
        {"g", 0, "0 g"},
        // The test against 1000 reads the unrounded value.
        {"g", 999.9996, "1000 g"},
        {"ml", 1234.5678, "1.235 L"},
        // A tiny negative rest reads as nothing, not as "-0".
        {"g", -0.0001, "0 g"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RsUnits::display(QString::fromLatin1(c.unit), c.quantity), QString::fromUtf8(c.text))
            << c.quantity << ' ' << c.unit;
}

// unitsFor takes only a base unit; family maps an unlisted code such as "box" to piece.
TEST(RsUnits, EntryUnitsBelongToTheirBaseUnitsFamily)
{
    EXPECT_EQ(RsUnits::unitsFor(u"g"_qs), (QStringList{u"g"_qs, u"kg"_qs}));
    EXPECT_EQ(RsUnits::unitsFor(u"ml"_qs), (QStringList{u"ml"_qs, u"L"_qs}));
    EXPECT_EQ(RsUnits::unitsFor(u"piece"_qs), (QStringList{u"piece"_qs, u"unit"_qs}));
    EXPECT_TRUE(RsUnits::unitsFor(u"kg"_qs).isEmpty()) << "kg is an entry unit, not a base unit";
    EXPECT_EQ(RsUnits::family(u"box"_qs), u"piece"_qs);

    EXPECT_EQ(RsUnits::factor(u"kg"_qs), 1000.0);
    EXPECT_EQ(RsUnits::factor(u"L"_qs), 1000.0);
    EXPECT_EQ(RsUnits::factor(u"unit"_qs), 1.0);
    // A lowercase "l" is not "L", so it gets the default factor of 1.
    EXPECT_EQ(RsUnits::factor(u"l"_qs), 1.0) << "codes are case-sensitive";
}
