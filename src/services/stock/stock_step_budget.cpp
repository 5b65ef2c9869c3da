#include "services/stock/stock_step_budget.h"

#include <algorithm>
#include <limits>

namespace norvelle {

RsStepBudget::RsStepBudget(std::chrono::nanoseconds limit, double commitPerWork, std::function<bool()> makeWay)
    : m_limitNs(std::max<qint64>(0, limit.count())), m_commitPerWork(std::max(0.0, commitPerWork)),
      m_makeWay(std::move(makeWay))
{
    m_clock.start();
}

bool RsStepBudget::spent() const
{
    if (m_makeWay && m_makeWay())
        return true;
    return double(m_clock.nsecsElapsed()) * (1.0 + m_commitPerWork) >= double(m_limitNs);
}

qint64 RsStepBudget::nextSlice(qint64 done, qint64 first, qint64 largest) const
{
    if (done <= 0)
        return first;
    if (spent())
        return 0;
    // What is left once the commit of the work so far is set aside, at the
    // pace of the work so far with its commit.
    const double elapsed = double(std::max<qint64>(1, m_clock.nsecsElapsed()));
    const double perLine = elapsed * (1.0 + m_commitPerWork) / double(done);
    const double left = double(m_limitNs) - elapsed * (1.0 + m_commitPerWork);
    const double lines = left / perLine / 2.0;
    if (lines < 1.0)
        return 0;
    return qint64(std::min(lines, double(largest)));
}

} // namespace norvelle
