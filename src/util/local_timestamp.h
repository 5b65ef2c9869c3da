#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <compare>

namespace norvelle {

// A moment read from the local clock at microsecond precision. QDateTime keeps
// only milliseconds, but some texts (sale and catalogue sync payloads, the
// backup header) carry the clock's microseconds, so the moment of a change
// travels as this value and becomes a QDateTime only where milliseconds do.
class LocalTimestamp {
public:
    // The system clock now. Services read time through the injectable clock,
    // which is built on this.
    static LocalTimestamp now();
    static LocalTimestamp fromMicrosSinceEpoch(qint64 micros);
    // Throws std::invalid_argument for an invalid date-time.
    static LocalTimestamp fromDateTime(const QDateTime& dateTime);

    qint64 microsSinceEpoch() const { return m_micros; }
    // The same moment in local time, the microseconds below the millisecond dropped.
    QDateTime toDateTime() const;
    // The microseconds below the millisecond, 0 to 999.
    int microOfMillisecond() const;

    friend auto operator<=>(const LocalTimestamp&, const LocalTimestamp&) = default;

private:
    explicit LocalTimestamp(qint64 micros) : m_micros(micros) {}

    qint64 m_micros;
};

} // namespace norvelle
