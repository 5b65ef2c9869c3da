#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <functional>

namespace norvelle {

// How long a booking step goes on: until its time is spent, counting for a
// write the commit it will end with (its cost measured against the work
// before it, from the commits of earlier steps), or until other work waits
// for the database. Whatever the time, a step takes its first slice: every
// step moves on.
class RsStepBudget {
public:
    // `commitPerWork`: a commit's time for each unit of time the work before
    // it took; 0 for a read.
    explicit RsStepBudget(std::chrono::nanoseconds limit, double commitPerWork = 0.0,
                          std::function<bool()> makeWay = {});

    // The lines the next slice may take after `done` lines: `first` for the
    // first slice, then what half the time left holds at the pace so far, up
    // to `largest`; 0 once the step must end.
    qint64 nextSlice(qint64 done, qint64 first, qint64 largest) const;
    // Whether the time is spent, or others wait.
    bool spent() const;
    // The time the work has taken so far.
    qint64 elapsedNs() const { return m_clock.nsecsElapsed(); }

private:
    QElapsedTimer m_clock;
    qint64 m_limitNs;
    double m_commitPerWork;
    std::function<bool()> m_makeWay;
};

} // namespace norvelle
