#include "services/link/link_line_connection.h"

#include "util/fire_and_forget.h"

#include <QPointer>
#include <QTcpSocket>

namespace norvelle {

namespace {

// What a connection reads at a time, so a peer that sends without pause is
// read in steps and its overlong line noticed early.
constexpr qint64 kReadBufferBytes = 64 * 1024;

} // namespace

LinkLineConnection::LinkLineConnection(QTcpSocket* socket, const LinkConnectionLimits& limits, LineHandler handler,
                                       QObject* parent)
    : QObject(parent), m_socket(socket), m_maxLineBytes(limits.maxLineBytes), m_maxUnsentBytes(limits.maxUnsentBytes),
      m_lines(limits.maxLineBytesBeforeAdmission.value_or(limits.maxLineBytes)), m_handler(std::move(handler))
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadBufferBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &LinkLineConnection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &LinkLineConnection::close);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &LinkLineConnection::close);
    if (limits.helloWithin) {
        m_helloDeadline.setSingleShot(true);
        m_helloDeadline.setInterval(*limits.helloWithin);
        connect(&m_helloDeadline, &QTimer::timeout, this, &LinkLineConnection::close);
        m_helloDeadline.start();
    }
    // Bytes that came before the signals were connected are read on the next turn.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &LinkLineConnection::readAvailable);
}

bool LinkLineConnection::write(const QByteArray& line)
{
    if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // Checked before the line joins them, so one line longer than the limit
    // still goes to a peer that keeps up.
    if (m_socket->bytesToWrite() > m_maxUnsentBytes) {
        qInfo().noquote() << "LAN link: closing a connection whose peer left" << m_socket->bytesToWrite()
                          << "bytes unread";
        close();
        return false;
    }
    return m_socket->write(line) == line.size();
}

void LinkLineConnection::markAdmitted()
{
    m_admitted = true;
    m_helloDeadline.stop();
    m_lines.setMaxLineBytes(m_maxLineBytes);
}

void LinkLineConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_helloDeadline.stop();
    m_queue.clear();
    m_socket->disconnect(this);
    // What was written last (a refused hello's answer) still goes out.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
    m_socket->abort();
    Q_EMIT closed();
    deleteLater();
}

void LinkLineConnection::readAvailable()
{
    if (m_closed)
        return;
    link::LineBuffer::Lines read = m_lines.append(m_socket->readAll());
    if (read.tooLong) {
        // Nothing of an overlong peer is handled, not even its earlier lines
        // of the same read: it is not a device of ours.
        close();
        return;
    }
    for (QString& line : read.lines)
        m_queue.push_back(std::move(line));
    if (!m_draining && !m_queue.empty())
        fireAndForget(drain(), QStringLiteral("LAN link connection error"));
}

QCoro::Task<void> LinkLineConnection::drain()
{
    QPointer<LinkLineConnection> self(this);
    m_draining = true;
    while (self && !m_closed && !m_queue.empty()) {
        QString line = std::move(m_queue.front());
        m_queue.pop_front();
        // One handler's failure drops its line only; the next line still runs.
        try {
            auto handling = m_handler(this, std::move(line));
            co_await std::move(handling);
        } catch (const std::exception& e) {
            qWarning() << "LAN link: handling a line failed:" << e.what();
        }
    }
    if (self)
        m_draining = false;
}

} // namespace norvelle
