#include "util/local_timestamp.h"

#include <chrono>
#include <stdexcept>

namespace norvelle {

namespace {

// Division that rounds towards the past, so a moment before 1970 still splits
// into a millisecond and a non-negative remainder.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

LocalTimestamp LocalTimestamp::now()
{
    using namespace std::chrono;
    return LocalTimestamp(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

LocalTimestamp LocalTimestamp::fromMicrosSinceEpoch(qint64 micros)
{
    return LocalTimestamp(micros);
}

LocalTimestamp LocalTimestamp::fromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        throw std::invalid_argument("an invalid date-time is no moment");
    return LocalTimestamp(dateTime.toMSecsSinceEpoch() * 1000);
}

QDateTime LocalTimestamp::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000), Qt::LocalTime);
}

int LocalTimestamp::microOfMillisecond() const
{
    return int(m_micros - floorDiv(m_micros, 1000) * 1000);
}

} // namespace norvelle
