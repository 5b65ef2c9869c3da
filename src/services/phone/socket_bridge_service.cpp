#include "services/phone/socket_bridge_service.h"

#include "platform/lan_address.h"
#include "platform/preferences_store.h"
#include "services/link/link_access_token.h"
#include "services/phone/phone_bridge_protocol.h"
#include "util/canonical_json.h"

#include <QDebug>

#include <exception>
#include <stdexcept>
#include <vector>

namespace norvelle {

namespace {

std::optional<BridgeOptions>& pendingInstanceOptions()
{
    static std::optional<BridgeOptions> options;
    return options;
}

bool& instanceMade()
{
    static bool made = false;
    return made;
}

} // namespace

SocketBridgeService& SocketBridgeService::instance()
{
    // Never destroyed: the bridge serves until the process ends, and so
    // outlives the application object instead of dying after it.
    static SocketBridgeService* const bridge = [] {
        instanceMade() = true;
        return new SocketBridgeService(std::make_shared<SystemClock>(),
                                       pendingInstanceOptions().value_or(BridgeOptions{}));
    }();
    return *bridge;
}

bool SocketBridgeService::configureInstance(BridgeOptions options)
{
    if (instanceMade())
        return false;
    pendingInstanceOptions() = std::move(options);
    return true;
}

SocketBridgeService::SocketBridgeService(std::shared_ptr<const Clock> clock, BridgeOptions options, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_options(std::move(options)),
      m_port(m_options.ports.empty() ? 8765 : m_options.ports.front())
{
}

void SocketBridgeService::usePreferences(std::shared_ptr<PreferencesStore> preferences)
{
    m_preferences = std::move(preferences);
}

QCoro::Task<QString> SocketBridgeService::ensureSession(QString deviceName)
{
    if (m_sessionId.isEmpty()) {
        // The milliseconds since the epoch, then 1000 plus the microseconds
        // below the millisecond, so the second number has four digits.
        const LocalTimestamp now = m_clock->nowPrecise();
        m_sessionId = QStringLiteral("session-%1-%2")
                          .arg(now.toDateTime().toMSecsSinceEpoch())
                          .arg(1000 + now.microOfMillisecond());
    }
    if (!deviceName.isEmpty())
        m_deviceName = std::move(deviceName);
    if (m_started)
        m_hostIp = lanAddress(); // the network may have changed; the server stays where it is
    else
        startServer();
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return,
    // which would empty the member.
    co_return QString(m_sessionId);
}

QString SocketBridgeService::lanAddress() const
{
    return m_options.lanAddress ? m_options.lanAddress() : systemLanAddress();
}

void SocketBridgeService::startServer()
{
    if (m_started)
        return;
    m_started = true;
    m_hostIp = lanAddress();
    auto* server = new PhoneBridgeServer(m_options.limits, this);
    const std::optional<quint16> bound = server->listen(m_options.ports);
    if (!bound) {
        // Every port is taken: no phone can reach this run, and no later
        // call tries again.
        qInfo() << "phone bridge: no port of" << m_options.ports << "is free; the bridge stays off";
        delete server;
        return;
    }
    m_server = server;
    m_port = *bound;
    connect(m_server, &PhoneBridgeServer::connectionOpened, this, &SocketBridgeService::handleConnection);
}

std::optional<QString> SocketBridgeService::storedToken() const
{
    if (!m_preferences)
        return std::nullopt;
    try {
        return m_preferences->getString(QStringLiteral("link_access_token"));
    } catch (const PreferenceTypeError&) {
        return std::nullopt; // a token that is not text matches nothing a phone sends
    }
}

void SocketBridgeService::handleConnection(PhoneConnection* connection)
{
    connect(connection, &PhoneConnection::lineReceived, this,
            [this, connection](const QByteArray& line) { handleIncomingLine(connection, line); });
    connect(connection, &PhoneConnection::closed, this,
            [this, connection] { removeSubscriber(connection->peerAddress(), connection); });
}

void SocketBridgeService::handleIncomingLine(PhoneConnection* connection, const QByteArray& line)
{
    const PhoneLineOutcome outcome = readPhoneLine(line, m_sessionId, storedToken());
    switch (outcome.kind) {
    case PhoneLineOutcome::Kind::Ignored:
        return;
    case PhoneLineOutcome::Kind::Subscribe: {
        connection->markSubscribed();
        QPointer<PhoneConnection> target(connection);
        addSubscriber(
            connection->peerAddress(),
            [target](const QByteArray& bytes) { return target && target->write(bytes); }, connection);
        connection->write(outcome.reply);
        nlohmann::ordered_json payload = nlohmann::ordered_json::object();
        payload["event"] = "connection_established";
        payload["status"] = "connected";
        payload["sessionId"] = m_sessionId.toStdString();
        publishIncoming({m_sessionId, std::move(payload)});
        return;
    }
    case PhoneLineOutcome::Kind::Notification:
        // Acknowledged first: the phone learns it arrived even when a
        // listener takes long over it.
        connection->write(outcome.reply);
        if (outcome.payload)
            publishIncoming({m_sessionId, *outcome.payload});
        return;
    }
}

nlohmann::ordered_json SocketBridgeService::buildQrPayload() const
{
    if (!m_preferences)
        throw std::logic_error("the phone bridge has no preferences to read the access token from");
    const QString serverUrl = QStringLiteral("http://%1:%2").arg(m_hostIp).arg(m_port);
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["type"] = "cashier_session";
    payload["mode"] = "socket";
    payload["sessionId"] = m_sessionId.toStdString();
    payload["host"] = m_hostIp.toStdString();
    payload["port"] = m_port;
    payload["serverUrl"] = serverUrl.toStdString();
    payload["wifiHost"] = m_hostIp.toStdString();
    payload["wifiPort"] = m_port;
    payload["token"] = ensureLinkAccessToken(*m_preferences).toStdString();
    payload["deviceName"] = m_deviceName.toStdString();
    return payload;
}

void SocketBridgeService::publishIncoming(BridgeEvent event)
{
    m_incomingEvent = std::move(event);
    // A copy: a listener may publish again while it is being told.
    const BridgeEvent published = *m_incomingEvent;
    Q_EMIT incomingEventChanged(published);
}

void SocketBridgeService::addSubscriber(const QString& address, LineWriter writer, const QObject* connection)
{
    m_subscribers.insert_or_assign(address, Subscriber{std::move(writer), connection});
}

void SocketBridgeService::removeSubscriber(const QString& address)
{
    m_subscribers.erase(address);
}

void SocketBridgeService::removeSubscriber(const QString& address, const QObject* connection)
{
    const auto found = m_subscribers.find(address);
    if (found != m_subscribers.end() && found->second.connection == connection)
        m_subscribers.erase(found);
}

QCoro::Task<void> SocketBridgeService::broadcastEvent(nlohmann::ordered_json message)
{
    const QByteArray line = QByteArray::fromStdString(canonicalJson(message)) + '\n';
    // The phones subscribed now; one that a write adds or removes does not
    // change who gets this line.
    std::vector<std::pair<QString, LineWriter>> phones;
    for (const auto& [address, subscriber] : m_subscribers)
        phones.emplace_back(address, subscriber.write);
    for (const auto& [address, write] : phones) {
        try {
            if (!write(line))
                qDebug() << "phone bridge: no line written to" << address;
        } catch (const std::exception& e) {
            qDebug() << "phone bridge: writing to" << address << "failed:" << e.what();
        }
    }
    co_return;
}

} // namespace norvelle
