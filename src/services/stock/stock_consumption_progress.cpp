/*
 * Holds the state shared by the consumption runs and emits changed on every step; finish keeps the
 * last counts, clears running, and emits finished after changed.
 */
#include "services/stock/stock_consumption_progress.h"

namespace norvelle {

void RsConsumptionProgress::start(qint64 total)
{
    m_state = {true, 0, total};
    Q_EMIT changed(m_state);
}

void RsConsumptionProgress::advance(qint64 done, qint64 total)
{
    m_state = {true, done, total};
    Q_EMIT changed(m_state);
}

void RsConsumptionProgress::finish(bool ok, const QString& errorText)
{
    m_state.running = false;
    Q_EMIT changed(m_state);
    Q_EMIT finished(ok, errorText);
}

} // namespace norvelle
