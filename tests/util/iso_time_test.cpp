/*
 * Checks isoLocal, parseIsoLocal and LocalTimestamp, which write a moment as local wall-clock ISO
 * 8601 text and read such text back as a local QDateTime. Writing always gives milliseconds, and
 * gives microseconds only when a LocalTimestamp carries some. Reading accepts several shapes of
 * date and time, with or without a zone offset, and converts any offset to local time. Every case
 * runs under a TZ rule set by the fixture, so the expected wall times and the refused skipped hour
 * hold whatever zone the machine uses.
 */
#include "util/iso_time.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <stdexcept>

using norvelle::isoLocal;
using norvelle::LocalTimestamp;
using norvelle::parseIsoLocal;

namespace {

// Every case runs in a fixed zone with daylight saving (UTC+1, UTC+2 from the
// last Sunday of March), written as a POSIX rule so no zone database is needed.
class IsoTime : public ::testing::Test {
protected:
    // TZ is saved together with whether it was set at all, so TearDown can unset it rather than
    // leave an empty value behind.
    void SetUp() override
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_savedZone = qgetenv("TZ");
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_savedZone);
        else
            qunsetenv("TZ");
    }

    // Builds a wall-clock time in the process's zone, which SetUp has fixed, so the test tables
    // can state expected values as plain local fields.
    static QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    }

private:
    bool m_hadZone = false;
    QByteArray m_savedZone;
};

} // namespace

// The year 987 is padded to four digits. The UTC 10:00 in July comes out as 12:00, the summer
// offset of the fixture's zone.
TEST_F(IsoTime, WritesLocalTimeWithMillisecondsAlways)
{
    EXPECT_EQ(isoLocal(local(2025, 3, 1, 14, 5, 9, 123)), "2025-03-01T14:05:09.123");
    EXPECT_EQ(isoLocal(local(2025, 3, 1, 14, 5, 9)), "2025-03-01T14:05:09.000");
    EXPECT_EQ(isoLocal(local(987, 1, 2, 3, 4, 5, 6)), "0987-01-02T03:04:05.006");
    // A date-time in another zone is written as the local wall time.
    const QDateTime utc(QDate(2025, 7, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(isoLocal(utc), "2025-07-01T12:00:00.000");
}

// Each case shifts one base moment by a number of microseconds. -123000 + 450 removes the 123 ms
// and leaves .000450, while exactly -123000 leaves no microsecond part, so only the millisecond
// form is written.
TEST_F(IsoTime, WritesMicrosecondsOnlyWhenThereAreAny)
{
    const qint64 base = LocalTimestamp::fromDateTime(local(2025, 3, 1, 14, 5, 9, 123)).microsSinceEpoch();
    const struct {
        qint64 extraMicros;
        const char* text;
    } cases[] = {
        {0, "2025-03-01T14:05:09.123"},
        {456, "2025-03-01T14:05:09.123456"},
        {7, "2025-03-01T14:05:09.123007"},
        {-123'000 + 450, "2025-03-01T14:05:09.000450"},
        {-123'000, "2025-03-01T14:05:09.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isoLocal(LocalTimestamp::fromMicrosSinceEpoch(base + c.extraMicros)).toStdString(), c.text);
    }
}

// One microsecond before the epoch maps to millisecond -1 with 999 microseconds, not to
// millisecond 0 with -1, so the sub-millisecond part stays within 0 to 999.
TEST_F(IsoTime, TimestampSplitsIntoMillisecondsAndMicroseconds)
{
    // Before 1970 the remainder still counts forwards from the millisecond.
    const auto beforeEpoch = LocalTimestamp::fromMicrosSinceEpoch(-1);
    EXPECT_EQ(beforeEpoch.toDateTime().toMSecsSinceEpoch(), -1);
    EXPECT_EQ(beforeEpoch.microOfMillisecond(), 999);

    const auto later = LocalTimestamp::fromMicrosSinceEpoch(1'740'834'309'123'456);
    EXPECT_EQ(later.toDateTime().toMSecsSinceEpoch(), 1'740'834'309'123);
    EXPECT_EQ(later.microOfMillisecond(), 456);
    EXPECT_EQ(later.toDateTime().timeSpec(), Qt::LocalTime);
}

// The year 10000 has no four-digit form, so it is refused just like an invalid date.
TEST_F(IsoTime, RefusesToWriteWhatHasNoText)
{
    EXPECT_THROW(isoLocal(QDateTime()), std::invalid_argument);
    EXPECT_THROW(isoLocal(local(10000, 1, 1, 0, 0)), std::invalid_argument);
    EXPECT_THROW(LocalTimestamp::fromDateTime(QDateTime()), std::invalid_argument);
}

// Fractions longer than three digits are truncated, not rounded: .9999999 reads as 999 ms. With
// +02:00, 00:30 on 1 March becomes 23:30 on 28 February in local time, because the fixture's zone
// is then UTC+1.
TEST_F(IsoTime, ReadsTheFormsPeersAndServersWrite)
{
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2025-03-01T14:05:09.123", local(2025, 3, 1, 14, 5, 9, 123)},
        {"2025-03-01T14:05:09.123456", local(2025, 3, 1, 14, 5, 9, 123)},
        {"2025-03-01T14:05:09.9999999", local(2025, 3, 1, 14, 5, 9, 999)},
        {"2025-03-01T14:05:09.5", local(2025, 3, 1, 14, 5, 9, 500)},
        {"2025-03-01T14:05:09,25", local(2025, 3, 1, 14, 5, 9, 250)},
        {"2025-03-01T14:05:09", local(2025, 3, 1, 14, 5, 9)},
        {"2025-03-01T14:05", local(2025, 3, 1, 14, 5)},
        {"2025-03-01 14:05:09", local(2025, 3, 1, 14, 5, 9)},
        {"2025-03-01", local(2025, 3, 1, 0, 0)},
        {"2024-02-29T23:59:59.999", local(2024, 2, 29, 23, 59, 59, 999)},
        // A zone makes the text a moment, given back in local time (UTC+1 in March, UTC+2 in July).
        {"2025-03-01T14:05:09Z", local(2025, 3, 1, 15, 5, 9)},
        {"2025-07-01T14:05:09.250Z", local(2025, 7, 1, 16, 5, 9, 250)},
        {"2025-03-01T14:05:09+03:00", local(2025, 3, 1, 12, 5, 9)},
        {"2025-03-01T14:05:09-0530", local(2025, 3, 1, 20, 35, 9)},
        {"2025-03-01T14:05:09.5+03", local(2025, 3, 1, 12, 5, 9, 500)},
        {"2025-03-01T00:30:00+02:00", local(2025, 2, 28, 23, 30)},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIsoLocal(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << "for " << c.text;
        EXPECT_EQ(*parsed, c.expected) << "for " << c.text << ": got "
                                       << parsed->toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << "for " << c.text;
    }
}

// QDateTime equality compares moments, so the UTC case passes once its local text reads back as
// the same instant.
TEST_F(IsoTime, WrittenTextReadsBackAsTheSameMoment)
{
    const QDateTime moments[] = {
        local(2025, 3, 1, 14, 5, 9, 123),
        local(2025, 10, 26, 1, 59, 59, 999),
        local(1999, 12, 31, 23, 59, 59),
        QDateTime(QDate(2025, 7, 1), QTime(10, 0, 0, 1), Qt::UTC),
    };
    for (const QDateTime& moment : moments) {
        const QString text = isoLocal(moment);
        EXPECT_EQ(parseIsoLocal(text), moment) << "for " << text.toStdString();
    }
    // The microsecond form reads back to its millisecond.
    const auto precise = LocalTimestamp::fromMicrosSinceEpoch(1'740'834'309'123'456);
    EXPECT_EQ(parseIsoLocal(isoLocal(precise)), precise.toDateTime());
}

// Refused forms include single-digit fields, a missing or out-of-range part, 29 February in a
// non-leap year, surrounding white space, an offset of one digit or past 23:59, and Arabic-Indic
// digits.
TEST_F(IsoTime, UnreadableTextGivesNoDateTime)
{
    const char16_t* const refused[] = {
        u"", u"not a date", u"2025", u"2025-03", u"2025-3-1", u"25-03-01",
        u"2025-13-01", u"2025-02-29", u"2025-02-30T00:00:00",
        u"2025-03-01T", u"2025-03-01T14", u"2025-03-01T1405", u"2025-03-01T24:00:00",
        u"2025-03-01T14:60", u"2025-03-01T14:05:60", u"2025-03-01T14:05:09.",
        u"2025-03-01T14:05.5", u"2025-03-01x14:05", u"2025-03-01T14:05:09 ",
        u" 2025-03-01T14:05:09", u"2025-03-01T14:05:09Zjunk", u"2025-03-01T14:05:09+3",
        u"2025-03-01T14:05:09+03:0", u"2025-03-01T14:05:09+24:00", u"2025-03-01T14:05:09+03:60",
        u"\u0662\u0660\u0662\u0665-03-01",
        // Skipped by the clock when summer time begins.
        u"2025-03-30T02:30:00",
    };
    for (const char16_t* text : refused) {
        const QString qtext = QString::fromUtf16(text);
        EXPECT_EQ(parseIsoLocal(qtext), std::nullopt) << "for '" << qtext.toStdString() << "'";
    }
}
