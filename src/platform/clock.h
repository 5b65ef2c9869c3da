#pragma once

#include "util/local_timestamp.h"

#include <QDateTime>

#include <chrono>

namespace norvelle {

// The local wall clock. Services ask it for "now" so tests can fix time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same moment with the microseconds the clock can tell, for the texts
    // that carry them. A clock that knows only milliseconds gives those.
    virtual LocalTimestamp nowPrecise() const { return LocalTimestamp::fromDateTime(now()); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    LocalTimestamp nowPrecise() const override;
};

// A clock that stands still until a test sets or advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start) : m_now(std::move(start)) {}
    explicit FakeClock(LocalTimestamp start) { set(start); }

    QDateTime now() const override { return m_now; }
    LocalTimestamp nowPrecise() const override
    {
        return LocalTimestamp::fromMicrosSinceEpoch(LocalTimestamp::fromDateTime(m_now).microsSinceEpoch() + m_micros);
    }
    void set(QDateTime now)
    {
        m_now = std::move(now);
        m_micros = 0;
    }
    void set(LocalTimestamp moment)
    {
        m_now = moment.toDateTime();
        m_micros = moment.microOfMillisecond();
    }
    void advance(std::chrono::milliseconds step) { m_now = m_now.addMSecs(step.count()); }

private:
    QDateTime m_now;
    int m_micros = 0; // below the millisecond
};

} // namespace norvelle
