/*
 * Keeps the one-shot completions that coroutines wait on, and the table of requests a device has
 * out. Each request waits under its id until the answer that names that id completes it, or until
 * it is dropped.
 */
#include "services/link/link_client_requests.h"

#include <qcoro/qcorosignal.h>

namespace norvelle {

void LinkClientCompletion::complete()
{
    if (m_done)
        return;
    m_done = true;
    Q_EMIT completed();
}

QCoro::Task<bool> LinkClientCompletion::wait(std::optional<std::chrono::milliseconds> within)
{
    if (m_done)
        co_return true;
    // A missing limit becomes -1 ms, which makes the wait unbounded. Reading m_done afterwards
    // returns false when the time ran out before completed() fired.
    co_await qCoro(this, &LinkClientCompletion::completed, within.value_or(std::chrono::milliseconds(-1)));
    co_return m_done;
}

LinkClientRequests::LinkClientRequests(Millis nowMs) : m_nowMs(std::move(nowMs)) {}

QString LinkClientRequests::nextId()
{
    // The clock's milliseconds combined with a counter that only rises keep two ids from the same
    // millisecond distinct.
    return QStringLiteral("req-%1-%2").arg(m_nowMs()).arg(m_counter++);
}

std::shared_ptr<LinkClientAnswer> LinkClientRequests::open(const QString& id)
{
    auto waiting = std::make_shared<LinkClientAnswer>();
    m_waiting.insert(id, waiting);
    return waiting;
}

bool LinkClientRequests::answer(const std::optional<QString>& id, link::Message message)
{
    if (!id)
        return false;
    // take() removes the entry, so a second answer carrying the same id finds nothing and returns
    // false.
    const std::shared_ptr<LinkClientAnswer> waiting = m_waiting.take(*id);
    if (!waiting)
        return false;
    waiting->message = std::move(message);
    waiting->complete();
    return true;
}

} // namespace norvelle
