#pragma once

#include "models/bridge_event.h"
#include "platform/clock.h"
#include "services/phone/phone_bridge_server.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

class PreferencesStore;

// Where and how the bridge listens. Tests give port 0 (any free port), a
// short subscription deadline and a LAN address of their own.
struct BridgeOptions {
    std::vector<quint16> ports = {8765, 8766, 8767, 8768, 8769, 8770};
    PhoneConnectionLimits limits;
    std::function<QString()> lanAddress; // the machine's LAN address; systemLanAddress when empty
};

// The phone bridge: the one process-wide link through which the phone
// companion sends events to this installation and through which the
// installation sends messages back to every subscribed phone.
//
// A phone connects over TCP and sends one JSON object per line: a
// "subscribe" or a "notification", each with the bridge's session id and the
// installation's access token ("link_access_token"). Each is acknowledged
// with one line and published as the latest incoming event. The server
// starts with the first ensureSession() on the first free port of the list;
// when none binds, it stays off for the rest of the run.
class SocketBridgeService : public QObject {
    Q_OBJECT
public:
    // Writes one line to one phone; false when the write failed.
    using LineWriter = std::function<bool(const QByteArray& line)>;

    // The single bridge of the process, made on first use on the UI thread. It
    // lives until the process ends.
    static SocketBridgeService& instance();
    // What the single bridge is made with; only before its first use (false
    // afterwards, changing nothing).
    static bool configureInstance(BridgeOptions options);

    explicit SocketBridgeService(std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
                                 BridgeOptions options = {}, QObject* parent = nullptr);

    // Where the access token is read: the installation's preferences. Until
    // a store is given, or while it holds no token, no line counts.
    void usePreferences(std::shared_ptr<PreferencesStore> preferences);

    // Makes the session id on the first call only and keeps it for the rest
    // of the run; a non-empty name becomes the device name. The first call
    // starts the server; later ones look up the LAN address again. Never
    // fails.
    QCoro::Task<QString> ensureSession(QString deviceName);

    const QString& sessionId() const { return m_sessionId; }
    const QString& deviceName() const { return m_deviceName; }
    // The LAN address shown to the phone and the port it connects to (the
    // first of the list until a port is bound).
    const QString& hostIp() const { return m_hostIp; }
    quint16 port() const { return m_port; }
    bool isListening() const { return m_server != nullptr; }

    // What a phone scans to pair: type, mode, session, address, port, server
    // URL, Wi-Fi address and port, access token (made on first need, see
    // ensureLinkAccessToken) and device name, in that order. Throws
    // PreferencesError when a new token cannot be stored, and
    // std::logic_error before usePreferences().
    nlohmann::ordered_json buildQrPayload() const;

    // The latest event, none before the first.
    const std::optional<BridgeEvent>& incomingEvent() const { return m_incomingEvent; }
    // Makes the event the latest and tells every listener, also when it
    // equals the one before.
    void publishIncoming(BridgeEvent event);

    // The phone at this address now receives the bridge's messages; one phone
    // per address, a later one replacing the earlier. The connection, when
    // given, is what the subscription belongs to.
    void addSubscriber(const QString& address, LineWriter writer, const QObject* connection = nullptr);
    void removeSubscriber(const QString& address);
    // Removes the address's subscriber only when it is this connection's: a
    // phone that replaced it from the same address stays.
    void removeSubscriber(const QString& address, const QObject* connection);

    // Sends the message as one line of JSON text to every phone subscribed at
    // this moment. A failed write to one phone is passed over; the others
    // still get the line. A message that JSON cannot hold (a NaN, a string
    // that is not UTF-8) is refused with std::invalid_argument before any
    // phone gets it.
    QCoro::Task<void> broadcastEvent(nlohmann::ordered_json message);

Q_SIGNALS:
    void incomingEventChanged(const norvelle::BridgeEvent& event);

private:
    struct Subscriber {
        LineWriter write;
        const QObject* connection = nullptr;
    };

    void startServer();
    QString lanAddress() const;
    std::optional<QString> storedToken() const;
    void handleConnection(PhoneConnection* connection);
    void handleIncomingLine(PhoneConnection* connection, const QByteArray& line);

    std::shared_ptr<const Clock> m_clock;
    BridgeOptions m_options;
    std::shared_ptr<PreferencesStore> m_preferences;
    QString m_sessionId;
    QString m_deviceName = QStringLiteral("Norvelle-Pos");
    QString m_hostIp = QStringLiteral("127.0.0.1");
    quint16 m_port;
    bool m_started = false;
    PhoneBridgeServer* m_server = nullptr;
    std::optional<BridgeEvent> m_incomingEvent;
    std::map<QString, Subscriber> m_subscribers;
};

} // namespace norvelle
