#include "services/phone/phone_bridge_server.h"

#include "services/phone/phone_bridge_protocol.h"

#include <QDebug>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>

namespace norvelle {

namespace {

// What a connection reads at a time, so a peer that sends without pause is
// read in steps and its overlong line noticed early.
constexpr qint64 kBridgeReadBufferBytes = 64 * 1024;

} // namespace

PhoneConnection::PhoneConnection(QTcpSocket* socket, const PhoneConnectionLimits& limits, QObject* parent)
    : QObject(parent), m_socket(socket), m_peerAddress(socket->peerAddress().toString()),
      m_lines(limits.maxLineBytes)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kBridgeReadBufferBytes);
    // An IPv4 peer of a dual-stack socket reads as ::ffff:a.b.c.d.
    bool isV4 = false;
    const quint32 v4 = m_socket->peerAddress().toIPv4Address(&isV4);
    if (isV4)
        m_peerAddress = QHostAddress(v4).toString();

    connect(m_socket, &QTcpSocket::readyRead, this, &PhoneConnection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { close(nullptr); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { close(nullptr); });
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(limits.subscribeWithin);
    connect(&m_deadline, &QTimer::timeout, this, [this] { close("no subscription in time"); });
    m_deadline.start();
    // Bytes that came before anyone listened are read on the next turn, once
    // the bridge has connected to this connection's lines.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &PhoneConnection::readAvailable);
}

bool PhoneConnection::write(const QByteArray& bytes)
{
    if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->write(bytes) == bytes.size();
}

void PhoneConnection::markSubscribed()
{
    m_subscribed = true;
    m_deadline.stop();
}

void PhoneConnection::readAvailable()
{
    QPointer<PhoneConnection> self(this);
    const link::LineBuffer::Lines read = m_lines.append(m_socket->readAll());
    for (const QString& line : read.lines) {
        Q_EMIT lineReceived(line.toUtf8());
        if (!self || m_closed)
            return;
    }
    if (read.tooLong) {
        close("a line over the size limit");
        return;
    }
    // One JSON object without a line end, such as the body of an HTTP POST,
    // is whole once it reads as an object; the beginning of a longer line
    // never does.
    if (m_lines.pending().trimmed().endsWith('}') && isJsonObjectText(m_lines.pending()))
        Q_EMIT lineReceived(m_lines.takePending());
}

void PhoneConnection::close(const char* reason)
{
    if (m_closed)
        return;
    m_closed = true;
    m_deadline.stop();
    if (reason)
        qInfo() << "phone bridge: closing the connection of" << m_peerAddress << "-" << reason;
    m_socket->disconnect(this);
    m_socket->abort();
    Q_EMIT closed();
    deleteLater();
}

PhoneBridgeServer::PhoneBridgeServer(PhoneConnectionLimits limits, QObject* parent)
    : QObject(parent), m_limits(limits)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PhoneBridgeServer::acceptPending);
}

std::optional<quint16> PhoneBridgeServer::listen(const std::vector<quint16>& ports)
{
    for (quint16 port : ports)
        if (m_server.listen(QHostAddress::AnyIPv4, port))
            return m_server.serverPort();
    return std::nullopt;
}

void PhoneBridgeServer::acceptPending()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (!m_connections.empty() && int(m_connections.size()) >= m_limits.maxConnections) {
            // A subscribed phone is kept over one that never showed the token.
            const auto waiting = std::find_if(m_connections.begin(), m_connections.end(),
                                              [](const PhoneConnection* c) { return !c->isSubscribed(); });
            PhoneConnection* leaving = waiting != m_connections.end() ? *waiting : m_connections.front();
            leaving->close("making room for a newer connection"); // leaves m_connections on closed()
        }
        auto* connection = new PhoneConnection(socket, m_limits, this);
        m_connections.push_back(connection);
        connect(connection, &PhoneConnection::closed, this,
                [this, connection] { std::erase(m_connections, connection); });
        Q_EMIT connectionOpened(connection);
    }
}

} // namespace norvelle
