/*
 * Writes date-times as ISO-8601 local text and reads such text back through a Cursor that only
 * moves forward. parseIsoLocal drives readDate, then, if text remains, a "T" or blank, readTime
 * and optionally readZone, all on one shared Cursor; each reader starts where the previous one
 * stopped, and the text must end exactly after the last part read. isoLocal converts to local time
 * and writes fixed-width fields, and its LocalTimestamp overload adds the microseconds below the
 * millisecond.
 */
#include "util/iso_time.h"

#include <stdexcept>

namespace norvelle {

namespace {

// A reader that walks the text once; every step either consumes what it
// expects or leaves the text unread and reports failure.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }

    bool take(QChar c)
    {
        if (atEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // Consumes one character found in choices and, when taken is given, reports which one;
    // readZone learns the sign this way.
    bool takeAnyOf(QStringView choices, QChar* taken = nullptr)
    {
        if (atEnd() || !choices.contains(m_text[m_pos]))
            return false;
        if (taken)
            *taken = m_text[m_pos];
        ++m_pos;
        return true;
    }

    // Exactly count ASCII digits.
    std::optional<int> number(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            // Digits are looked at ahead of m_pos, which moves only once all count digits are
            // read, so a failure leaves the cursor unmoved. E.g. "2025-03" with count 4 gives
            // 2025.
            if (m_pos + i >= m_text.size() || !isAsciiDigit(m_text[m_pos + i]))
                return std::nullopt;
            value = value * 10 + digit(m_text[m_pos + i]);
        }
        m_pos += count;
        return value;
    }

    // One digit or more, read as a fraction of a second and cut to milliseconds.
    std::optional<int> fractionInMillis()
    {
        int millis = 0;
        int read = 0;
        // Every digit is consumed, but only the first three count, so ".1239" gives 123: cut, not
        // rounded.
        for (; !atEnd() && isAsciiDigit(m_text[m_pos]); ++m_pos, ++read) {
            if (read < 3)
                millis = millis * 10 + digit(m_text[m_pos]);
        }
        if (read == 0)
            return std::nullopt;
        // Short fractions are scaled up: ".5" reads one digit, 5, and becomes 500 milliseconds.
        for (; read < 3; ++read)
            millis *= 10;
        return millis;
    }

private:
    static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static int digit(QChar c) { return c.unicode() - u'0'; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> readDate(Cursor& in)
{
    const auto year = in.number(4);
    if (!year || !in.take(u'-'))
        return std::nullopt;
    const auto month = in.number(2);
    if (!month || !in.take(u'-'))
        return std::nullopt;
    const auto day = in.number(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> readTime(Cursor& in)
{
    const auto hour = in.number(2);
    if (!hour || !in.take(u':'))
        return std::nullopt;
    const auto minute = in.number(2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    int millis = 0;
    // A fraction is read only after seconds, so in "14:05.5" the ".5" stays unread and readZone
    // then refuses it.
    if (in.take(u':')) {
        const auto s = in.number(2);
        if (!s)
            return std::nullopt;
        second = *s;
        if (in.takeAnyOf(u".,")) {
            const auto fraction = in.fractionInMillis();
            if (!fraction)
                return std::nullopt;
            millis = *fraction;
        }
    }
    // QTime refuses hour 24 and second 60, which this system never writes.
    if (!QTime::isValid(*hour, *minute, second, millis))
        return std::nullopt;
    return QTime(*hour, *minute, second, millis);
}

// The zone's offset from UTC in seconds: "Z", or a sign, two hour digits and
// optionally two minute digits, with or without a colon between them.
std::optional<int> readZone(Cursor& in)
{
    if (in.take(u'Z'))
        return 0;
    QChar sign;
    if (!in.takeAnyOf(u"+-", &sign))
        return std::nullopt;
    const auto hours = in.number(2);
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    // The colon is optional, so "+0530" and "+05:30" both give 5 hours 30 minutes; "+05:" fails on
    // the missing minute digits.
    if (!in.atEnd()) {
        in.take(u':');
        const auto m = in.number(2);
        if (!m)
            return std::nullopt;
        minutes = *m;
    }
    if (*hours > 23 || minutes > 59)
        return std::nullopt;
    // E.g. "-05:30" gives (5 * 60 + 30) * 60 = 19800, returned as -19800.
    const int seconds = (*hours * 60 + minutes) * 60;
    return sign == u'-' ? -seconds : seconds;
}

} // namespace

QString isoLocal(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        throw std::invalid_argument("an invalid date-time has no ISO-8601 text");
    const QDateTime local = dateTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // For such years %04d would write five digits or a minus sign, which readDate's number(4)
    // could not read back.
    if (date.year() < 1 || date.year() > 9999)
        throw std::invalid_argument("ISO-8601 text needs a four-digit year");
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second(), time.msec());
}

QString isoLocal(const LocalTimestamp& moment)
{
    QString text = isoLocal(moment.toDateTime());
    // E.g. a moment at 09.123456 gives "09.123" and then "456"; 45 microseconds append "045"
    // through %03d.
    if (const int micros = moment.microOfMillisecond(); micros != 0)
        text += QString::asprintf("%03d", micros);
    return text;
}

std::optional<QDateTime> parseIsoLocal(QStringView text)
{
    Cursor in(text);
    const auto date = readDate(in);
    if (!date)
        return std::nullopt;
    // Text that ends after the date means midnight local time.
    QTime time(0, 0);
    std::optional<int> offset;
    if (!in.atEnd()) {
        if (!in.takeAnyOf(u"T "))
            return std::nullopt;
        const auto t = readTime(in);
        if (!t)
            return std::nullopt;
        time = *t;
        if (!in.atEnd()) {
            offset = readZone(in);
            if (!offset || !in.atEnd())
                return std::nullopt;
        }
    }
    // With a zone the moment is built at that offset and then moved to local time; without one the
    // wall time is taken as local as it stands.
    const QDateTime result = offset ? QDateTime(*date, time, Qt::OffsetFromUTC, *offset).toLocalTime()
                                    : QDateTime(*date, time, Qt::LocalTime);
    // Date and time were each checked on their own; this catches a combination QDateTime still
    // cannot hold, such as a local time the clock skips.
    if (!result.isValid())
        return std::nullopt;
    return result;
}

} // namespace norvelle
