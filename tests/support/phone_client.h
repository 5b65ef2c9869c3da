#pragma once

// A phone on loopback: a real TCP connection to the bridge that sends lines
// and reads the bridge's lines back.

#include "support/async.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <nlohmann/json.hpp>

#include <optional>

namespace norvelle::testing {

class PhoneClient {
public:
    // from: the loopback address the phone connects from (127.0.0.2 and so
    // on give phones of different addresses on one machine).
    explicit PhoneClient(quint16 port, const QString& from = QStringLiteral("127.0.0.1"))
    {
        socket.bind(QHostAddress(from), 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = socket.waitForConnected(5000);
    }

    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }

    void sendJson(const nlohmann::ordered_json& message) { send(QByteArray::fromStdString(message.dump()) + '\n'); }

    // The next whole line from the bridge, "\n" included; none when none
    // comes in time.
    std::optional<QByteArray> readLine(int timeoutMs = 5000)
    {
        if (!waitUntil([&] { return socket.canReadLine(); }, timeoutMs))
            return std::nullopt;
        return socket.readLine();
    }

    // Whether the bridge closed this connection in time.
    bool waitClosed(int timeoutMs = 5000)
    {
        return waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QTcpSocket socket;
    bool connected = false;
};

inline nlohmann::ordered_json subscribeLine(const QString& sessionId, const QString& token)
{
    return {{"type", "subscribe"}, {"sessionId", sessionId.toStdString()}, {"token", token.toStdString()}};
}

inline nlohmann::ordered_json notificationLine(const QString& sessionId, const QString& token,
                                               const nlohmann::ordered_json& payload)
{
    return {{"type", "notification"},
            {"sessionId", sessionId.toStdString()},
            {"token", token.toStdString()},
            {"payload", payload}};
}

} // namespace norvelle::testing
