#pragma once

// A main cashier that does only what a test tells it: a raw server on
// loopback that records every line its devices send, answers their hello as
// told (admit, refuse with a reason, or stay silent) and nothing else unless
// the test sends it. It can go away and come back on the same port.

#include "support/async.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace norvelle::testing {

class ScriptedCashier {
public:
    using json = nlohmann::ordered_json;

    explicit ScriptedCashier(quint16 port = 0) { listen(port); }
    ~ScriptedCashier() { stop(); }

    bool listen(quint16 port)
    {
        m_server = std::make_unique<QTcpServer>();
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return false;
        m_port = m_server->serverPort();
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] { accept(); });
        return true;
    }

    // Closes the server and every connection: a main cashier that went away.
    void stop()
    {
        for (const QPointer<QTcpSocket>& socket : m_sockets)
            if (socket) {
                socket->disconnect();
                socket->abort();
                socket->deleteLater();
            }
        m_sockets.clear();
        m_server.reset();
    }

    quint16 port() const { return m_port; }
    int connectionCount() const { return m_connections; }
    bool latestOpen() const
    {
        return !m_sockets.empty() && m_sockets.back() && m_sockets.back()->state() == QAbstractSocket::ConnectedState;
    }

    // The lines of one kind received so far, over every connection.
    std::vector<json> received(const std::string& type) const
    {
        std::vector<json> lines;
        for (const json& line : m_lines)
            if (line.value("type", "") == type)
                lines.push_back(line);
        return lines;
    }
    const std::vector<json>& all() const { return m_lines; }

    // The count-th line of that kind (1 = the first), waiting for it.
    std::optional<json> waitFor(const std::string& type, size_t count = 1, int timeoutMs = 5000)
    {
        if (!waitUntil([&] { return received(type).size() >= count; }, timeoutMs))
            return std::nullopt;
        return received(type)[count - 1];
    }

    // To the newest connection.
    void send(const json& message) { sendRaw(QByteArray::fromStdString(message.dump()) + '\n'); }
    void sendRaw(const QByteArray& bytes)
    {
        if (!m_sockets.empty() && m_sockets.back()) {
            m_sockets.back()->write(bytes);
            m_sockets.back()->flush();
        }
    }
    void dropLatest()
    {
        if (!m_sockets.empty() && m_sockets.back())
            m_sockets.back()->abort();
    }

    // How the hello is answered.
    enum class Hello { Admit, Refuse, Silent };
    Hello hello = Hello::Admit;
    std::string refuseReason = "device_limit_reached";

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connections;
            m_sockets.emplace_back(socket);
            // The server owns its sockets and dies with this.
            QObject::connect(socket, &QTcpSocket::readyRead, m_server.get(), [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        while (socket->canReadLine()) {
            const QByteArray line = socket->readLine().trimmed();
            json message = json::parse(line.toStdString(), nullptr, false);
            if (message.is_discarded())
                continue;
            m_lines.push_back(message);
            if (message.value("type", "") != "hello" || hello == Hello::Silent)
                continue;
            json ack = hello == Hello::Admit ? json{{"type", "hello_ack"}, {"status", "connected"}}
                                             : json{{"type", "hello_ack"}, {"status", "rejected"}, {"reason", refuseReason}};
            socket->write(QByteArray::fromStdString(ack.dump()) + '\n');
            if (hello == Hello::Refuse) {
                socket->flush();
                socket->disconnectFromHost();
            }
        }
    }

    std::unique_ptr<QTcpServer> m_server;
    quint16 m_port = 0;
    int m_connections = 0;
    std::vector<QPointer<QTcpSocket>> m_sockets;
    std::vector<json> m_lines;
};

} // namespace norvelle::testing
