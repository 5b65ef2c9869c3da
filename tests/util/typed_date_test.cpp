/*
 * Checks readTypedDate against a table of texts, each paired with the verdict and the day it must
 * give. The texts cover year-first and day-first orders with "-", "/" or "." as separator,
 * Arabic-Indic digits, spaces and invisible direction characters around the text, days the
 * calendar lacks, and shapes that must be refused as unreadable.
 */
#include "util/typed_date.h"

#include <gtest/gtest.h>

#include <QString>

using norvelle::readTypedDate;
using norvelle::TypedDate;

// Each text is read as the day it names, or refused: never another day.
TEST(TypedDate, ReadsTheDayAsTypedOrRefusesIt)
{
    using Verdict = TypedDate::Verdict;
    const struct {
        const char16_t* text;
        // NoSuchDay is for text that has a readable shape but names a day the calendar lacks;
        // Unreadable is for text whose shape is refused.
        Verdict verdict;
        // Refused rows leave this as a default, invalid QDate, so a refusal that still fills in a
        // day fails the check at the end of the loop.
        QDate day;
    } cases[] = {
        {u"2026-03-10", Verdict::Day, QDate(2026, 3, 10)},
        {u"2026/03/10", Verdict::Day, QDate(2026, 3, 10)},
        {u"2026.03.10", Verdict::Day, QDate(2026, 3, 10)},
        {u"2026-3-1", Verdict::Day, QDate(2026, 3, 1)},
        {u"10-03-2026", Verdict::Day, QDate(2026, 3, 10)},
        {u"10/03/2026", Verdict::Day, QDate(2026, 3, 10)},
        {u"10.3.2026", Verdict::Day, QDate(2026, 3, 10)},
        {u"٢٠٢٦-٠٣-١٠", Verdict::Day, QDate(2026, 3, 10)},
        {u"١٠/٠٣/٢٠٢٦", Verdict::Day, QDate(2026, 3, 10)},
        {u"  2026 / 03 / 10 ", Verdict::Day, QDate(2026, 3, 10)},
        {u"\u20662026-03-10\u2069", Verdict::Day, QDate(2026, 3, 10)}, // copied out of an Arabic sentence
        {u"\u200f2026-03-10", Verdict::Day, QDate(2026, 3, 10)},
        {u"2024-02-29", Verdict::Day, QDate(2024, 2, 29)},
        {u"2026-02-29", Verdict::NoSuchDay, {}},
        {u"2026-02-30", Verdict::NoSuchDay, {}},
        {u"2026-13-01", Verdict::NoSuchDay, {}},
        {u"2026-00-10", Verdict::NoSuchDay, {}},
        {u"31/04/2026", Verdict::NoSuchDay, {}},
        {u"0000-01-01", Verdict::NoSuchDay, {}},
        {u"", Verdict::Unreadable, {}},
        {u"   ", Verdict::Unreadable, {}},
        {u"20260310", Verdict::Unreadable, {}},  // no separators: which part is which is a guess
        {u"10-03-26", Verdict::Unreadable, {}},  // a two-digit year
        {u"26-03-10", Verdict::Unreadable, {}},
        {u"2026-03", Verdict::Unreadable, {}},
        {u"2026-03-10-", Verdict::Unreadable, {}},
        {u"-2026-03-10", Verdict::Unreadable, {}},
        {u"2026--03-10", Verdict::Unreadable, {}},
        {u"2026-03/10", Verdict::Unreadable, {}}, // two different separators
        {u"2026-003-10", Verdict::Unreadable, {}},
        {u"20260-03-10", Verdict::Unreadable, {}},
        {u"2026-03-10 12:00", Verdict::Unreadable, {}},
        {u"20 26-03-10", Verdict::Unreadable, {}},
        {u"2026-0x-10", Verdict::Unreadable, {}},
        {u"۲۰۲۶-۰۳-۱۰", Verdict::Unreadable, {}}, // the digits a number field refuses too
        {u"2026−03−10", Verdict::Unreadable, {}}, // a minus sign, not a hyphen
    };
    for (const auto& c : cases) {
        // The char16_t literal is null-terminated, so fromUtf16 reads it up to the terminator; the
        // empty row becomes an empty QString.
        const QString text = QString::fromUtf16(c.text);
        // Names the input, converted to UTF-8, in any failure, so a bad row can be found among the
        // table's rows.
        SCOPED_TRACE(text.toStdString());
        const TypedDate read = readTypedDate(text);
        EXPECT_EQ(read.verdict, c.verdict);
        // Checked separately from the verdict, so a right verdict carrying a wrong day still
        // fails.
        EXPECT_EQ(read.day, c.day);
    }
}
