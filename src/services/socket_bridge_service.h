#pragma once

#include "models/bridge_event.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace norvelle {

// The phone bridge: the one process-wide link through which the phone
// companion sends events to this installation and through which the
// installation sends messages back to every subscribed phone.
//
// The listening server is not part of it yet: nothing listens, no phone can
// subscribe, and the bridge never says otherwise (isListening() is false). What
// the server will feed in goes through publishIncoming() and addSubscriber(),
// which tests use the same way.
class SocketBridgeService : public QObject {
    Q_OBJECT
public:
    // Writes one line to one phone; false when the write failed.
    using LineWriter = std::function<bool(const QByteArray& line)>;

    // The single bridge of the process, made on first use on the UI thread. It
    // lives until the process ends.
    static SocketBridgeService& instance();

    explicit SocketBridgeService(std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                                 QObject* parent = nullptr);

    // Makes the session id on the first call only and keeps it for the rest
    // of the run; a non-empty name becomes the device name. Never fails.
    QCoro::Task<QString> ensureSession(QString deviceName);

    const QString& sessionId() const { return m_sessionId; }
    const QString& deviceName() const { return m_deviceName; }
    bool isListening() const { return false; }

    // The latest event, none before the first.
    const std::optional<BridgeEvent>& incomingEvent() const { return m_incomingEvent; }
    // Makes the event the latest and tells every listener, also when it
    // equals the one before.
    void publishIncoming(BridgeEvent event);

    // The phone at this address now receives the bridge's messages; one phone
    // per address, a later one replacing the earlier.
    void addSubscriber(const QString& address, LineWriter writer);
    void removeSubscriber(const QString& address);

    // Sends the message as one line of JSON text to every phone subscribed at
    // this moment. A failed write to one phone is passed over; the others
    // still get the line. A message that JSON cannot hold (a NaN, a string
    // that is not UTF-8) is refused with std::invalid_argument before any
    // phone gets it.
    QCoro::Task<void> broadcastEvent(nlohmann::ordered_json message);

Q_SIGNALS:
    void incomingEventChanged(const norvelle::BridgeEvent& event);

private:
    std::shared_ptr<const Clock> m_clock;
    QString m_sessionId;
    QString m_deviceName = QStringLiteral("Norvelle-Pos");
    std::optional<BridgeEvent> m_incomingEvent;
    std::map<QString, LineWriter> m_subscribers;
};

} // namespace norvelle
