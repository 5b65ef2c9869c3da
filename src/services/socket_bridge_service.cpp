#include "services/socket_bridge_service.h"

#include "util/canonical_json.h"

#include <QDebug>

#include <exception>
#include <vector>

namespace norvelle {

SocketBridgeService& SocketBridgeService::instance()
{
    // Never destroyed: the bridge serves until the process ends, and so
    // outlives the application object instead of dying after it.
    static SocketBridgeService* const bridge = new SocketBridgeService();
    return *bridge;
}

SocketBridgeService::SocketBridgeService(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock))
{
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
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return,
    // which would empty the member.
    co_return QString(m_sessionId);
}

void SocketBridgeService::publishIncoming(BridgeEvent event)
{
    m_incomingEvent = std::move(event);
    // A copy: a listener may publish again while it is being told.
    const BridgeEvent published = *m_incomingEvent;
    Q_EMIT incomingEventChanged(published);
}

void SocketBridgeService::addSubscriber(const QString& address, LineWriter writer)
{
    m_subscribers.insert_or_assign(address, std::move(writer));
}

void SocketBridgeService::removeSubscriber(const QString& address)
{
    m_subscribers.erase(address);
}

QCoro::Task<void> SocketBridgeService::broadcastEvent(nlohmann::ordered_json message)
{
    const QByteArray line = QByteArray::fromStdString(canonicalJson(message)) + '\n';
    // The phones subscribed now; one that a write adds or removes does not
    // change who gets this line.
    std::vector<std::pair<QString, LineWriter>> phones(m_subscribers.begin(), m_subscribers.end());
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
