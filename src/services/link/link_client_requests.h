#pragma once

// The requests a device has out with the main cashier, each waiting for the
// answer that carries its id, and the one-shot completions the device's
// connection attempts wait on.

#include "link/messages.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

// Something that happens once (an answer, an attempt's end) and that any
// number of coroutines may wait for, each with its own time limit.
// Waiters hold it by shared_ptr, so it outlives whoever completes it.
class LinkClientCompletion : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    // The first completion counts; later ones are ignored.
    void complete();
    // True when it completed, before the call or within the time; none:
    // no time limit.
    QCoro::Task<bool> wait(std::optional<std::chrono::milliseconds> within);

Q_SIGNALS:
    void completed();

private:
    bool m_done = false;
};

// The answer to one request, once it came.
class LinkClientAnswer : public LinkClientCompletion {
    Q_OBJECT
public:
    std::optional<link::Message> message;
};

// The requests waiting for their answers, under ids "req-<ms>-<n>" where n
// counts up from 0 for each client.
class LinkClientRequests {
public:
    using Millis = std::function<qint64()>;
    explicit LinkClientRequests(Millis nowMs);

    QString nextId();
    // Registers a request; its answer completes what comes back.
    std::shared_ptr<LinkClientAnswer> open(const QString& id);
    // An answer that names a waiting request completes it and removes it;
    // true then. One that names none (late, unknown, no id) is ignored.
    bool answer(const std::optional<QString>& id, link::Message message);
    // Forgets a request that ran out of time or failed: a later answer finds
    // nothing.
    void drop(const QString& id) { m_waiting.remove(id); }
    int waitingCount() const { return int(m_waiting.size()); }

private:
    Millis m_nowMs;
    qint64 m_counter = 0;
    QHash<QString, std::shared_ptr<LinkClientAnswer>> m_waiting;
};

} // namespace norvelle
