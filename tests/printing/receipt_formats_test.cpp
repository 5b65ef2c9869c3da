/*
 * Checks the text forms used on receipts. Amounts get two decimals and quantities are whole
 * numbers, both rounded half away from zero; date-times print as local time to the minute; and a
 * currency code maps to its printed symbol.
 */
#include "documents/receipt_formats.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace norvelle {
namespace {

TEST(ReceiptFormats, AmountsHaveTwoDecimalsRoundedHalfAwayFromZero)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {5, "5.00"},         {12.5, "12.50"},    {-12.5, "-12.50"},   {0.125, "0.13"}, {-0.125, "-0.13"},
        {1.005, "1.00"}, // the double lies below the half
        {1234567.891, "1234567.89"}, {0, "0.00"}, {-0.001, "0.00"}, {-0.0, "0.00"},
    };
    // −0.001 and −0.0 both print "0.00" with no minus sign, while −0.125 keeps its sign as
    // "−0.13".
    for (const auto& c : cases)
        EXPECT_EQ(formatReceiptAmount(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(ReceiptFormats, QuantitiesAreWholeNumbersRoundedHalfAwayFromZero)
{
    const struct {
        double quantity;
        const char* text;
    } cases[] = {{1.0, "1"}, {2.5, "3"}, {2.4, "2"}, {-2.5, "-3"}, {0.4, "0"}, {-0.4, "0"}, {12, "12"}};
    // 0.4 and −0.4 both round to "0", with no "−0".
    for (const auto& c : cases)
        EXPECT_EQ(formatReceiptQuantity(c.quantity), QString::fromUtf8(c.text)) << c.quantity;
}

TEST(ReceiptFormats, DateTimesArePaddedLocalMinutes)
{
    // The seconds are cut off, not rounded: 09:05:59 prints as 09:05.
    EXPECT_EQ(formatReceiptDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59))), u"2024-03-07 09:05");
    EXPECT_EQ(formatReceiptDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59))), u"2024-12-31 23:59");
    // A moment given in another zone prints in local time.
    const QDateTime utc(QDate(2024, 3, 7), QTime(9, 5), QTimeZone::utc());
    // Comparing against the local conversion keeps this check correct in whatever time zone the
    // tests run.
    EXPECT_EQ(formatReceiptDateTime(utc), formatReceiptDateTime(utc.toLocalTime()));
}

TEST(ReceiptFormats, CurrencySymbols)
{
    EXPECT_EQ(receiptCurrencySymbol(u"SDG"), u"ج");
    EXPECT_EQ(receiptCurrencySymbol(u"USD"), u"د");
    EXPECT_EQ(receiptCurrencySymbol(u"EUR"), u"EUR");
    // Codes match case by case, so a lowercase or unknown code prints unchanged.
    EXPECT_EQ(receiptCurrencySymbol(u"sdg"), u"sdg");
}

} // namespace
} // namespace norvelle
