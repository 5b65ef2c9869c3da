#pragma once

#include "link/line_buffer.h"

#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

class QTcpSocket;

namespace norvelle {

// What one phone connection may cost the bridge.
struct PhoneConnectionLimits {
    qsizetype maxLineBytes = qsizetype(1) << 20;
    // A connection that has not subscribed by then is closed; a phone that
    // only delivers notifications connects anew for them.
    std::chrono::milliseconds subscribeWithin = std::chrono::seconds(15);
    // Connections held at once; past it the one that has waited longest
    // without subscribing (else the oldest) gives way to the newcomer.
    int maxConnections = 32;
};

// One phone's TCP connection: its bytes cut into lines, a line over the
// limit or a missed subscription closing it. Whatever ends it — the peer,
// an error or a limit — it says closed() once and then deletes itself.
class PhoneConnection : public QObject {
    Q_OBJECT
public:
    PhoneConnection(QTcpSocket* socket, const PhoneConnectionLimits& limits, QObject* parent);

    // The peer's IP address as text.
    const QString& peerAddress() const { return m_peerAddress; }
    // Queues the bytes for the peer; false when the connection cannot take them.
    bool write(const QByteArray& bytes);
    // The peer subscribed: it may stay as long as it likes.
    void markSubscribed();
    bool isSubscribed() const { return m_subscribed; }
    // reason, when given, is logged.
    void close(const char* reason);

Q_SIGNALS:
    void lineReceived(const QByteArray& line);
    void closed();

private:
    void readAvailable();

    QTcpSocket* m_socket;
    QString m_peerAddress;
    link::LineBuffer m_lines;
    QTimer m_deadline;
    bool m_subscribed = false;
    bool m_closed = false;
};

// The phones' listening socket on every IPv4 address, and the connections
// it holds, no more than the limits allow.
class PhoneBridgeServer : public QObject {
    Q_OBJECT
public:
    explicit PhoneBridgeServer(PhoneConnectionLimits limits, QObject* parent = nullptr);

    // Listens at the first port of the list that binds (0 lets the system
    // pick a free one); the port bound, none when no port did.
    std::optional<quint16> listen(const std::vector<quint16>& ports);

Q_SIGNALS:
    void connectionOpened(norvelle::PhoneConnection* connection);

private:
    void acceptPending();

    PhoneConnectionLimits m_limits;
    QTcpServer m_server;
    // Open connections, oldest first.
    std::vector<PhoneConnection*> m_connections;
};

} // namespace norvelle
