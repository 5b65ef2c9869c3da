/*
 * Runs the fake peer's whole exchange on a worker thread. The constructor starts run and blocks
 * until run reports the listening port. run accepts one connection, reads up to the end of the
 * request head, then writes the status head, the body in chunks of at most kChunkBytes repeated
 * plan.repeats times, and the zero-length terminator. The destructor sets m_stopping, which every
 * wait loop checks at least every kPollMs, then joins; m_sent and m_done are atomics read from the
 * test's thread.
 */
#include "fakes/chunked_reply_sender.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace norvelle::testing {

namespace {

// Short waits, so that the owner's destructor is never kept long.
constexpr int kPollMs = 50;

} // namespace

ChunkedReplySender::ChunkedReplySender(Plan plan)
{
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    m_thread = std::thread([this, plan = std::move(plan), listening = std::move(listening)]() mutable {
        run(std::move(plan), std::move(listening));
    });
    // Blocks until run has called set_value, so m_port and baseUrl are valid once the constructor
    // returns.
    m_port = port.get();
}

ChunkedReplySender::~ChunkedReplySender()
{
    m_stopping = true;
    m_thread.join();
}

QString ChunkedReplySender::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void ChunkedReplySender::run(Plan plan, std::promise<quint16> listening)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    listening.set_value(server.serverPort());

    std::unique_ptr<QTcpSocket> socket;
    while (!m_stopping && !socket) {
        if (server.waitForNewConnection(kPollMs))
            socket.reset(server.nextPendingConnection());
    }
    // Sends one piece; false once the client is gone or the owner stops.
    auto send = [&](const QByteArray& bytes) {
        if (socket->write(bytes) != bytes.size())
            return false;
        while (socket->bytesToWrite() > 0) {
            if (m_stopping || socket->state() != QAbstractSocket::ConnectedState)
                return false;
            socket->waitForBytesWritten(kPollMs);
        }
        m_sent += bytes.size();
        return true;
    };

    if (socket) {
        QByteArray request;
        while (!m_stopping && !request.contains("\r\n\r\n") && socket->state() == QAbstractSocket::ConnectedState) {
            socket->waitForReadyRead(kPollMs);
            request += socket->readAll();
        }
        // A send buffer of one chunk keeps the system from taking much of the reply ahead of what
        // the client reads, which is what makes bytesSent meaningful.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(kChunkBytes));
        bool going = send("HTTP/1.1 " + QByteArray::number(plan.status)
                          + " Reply\r\nContent-Type: application/json; charset=utf-8\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n");
        for (int round = 0; going && round < plan.repeats; ++round) {
            // Example: a 150000-byte body gives pieces of 65536, 65536 and 18928 bytes, framed
            // with the hex sizes 10000, 10000 and 49f0.
            for (qint64 at = 0; going && at < plan.body.size(); at += kChunkBytes) {
                const QByteArray piece = plan.body.mid(at, kChunkBytes);
                going = send(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            }
        }
        // The terminator goes out only if every chunk did; otherwise the client sees the
        // connection end mid-body.
        if (going)
            send("0\r\n\r\n");
        socket->disconnectFromHost();
        socket.reset();
    }
    // Set on every path, including when the owner stopped before any client connected.
    m_done = true;
}

} // namespace norvelle::testing
