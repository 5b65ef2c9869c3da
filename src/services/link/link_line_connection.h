#pragma once

#include "link/line_buffer.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTcpSocket;

namespace norvelle {

// What one connection of the LAN link may cost its side. The defaults are
// the main cashier's, for a waiter device's connection.
struct LinkConnectionLimits {
    qsizetype maxLineBytes = qsizetype(1) << 20;
    // Until the peer is admitted: a hello takes a few hundred bytes, so a
    // stranger cannot make the host read and decode megabytes. None: the
    // limit above from the start (a device reading its main cashier).
    std::optional<qsizetype> maxLineBytesBeforeAdmission = 4 * 1024;
    // A connection without an accepted hello by then is closed; none: no
    // deadline (a device waits for its own hello's answer itself).
    std::optional<std::chrono::milliseconds> helloWithin = std::chrono::seconds(5);
    // A peer that leaves this much of what was written to it unread is let
    // go instead of being buffered for without end; a device then connects
    // again and asks for a snapshot, as after any loss of the connection.
    qint64 maxUnsentBytes = qint64(8) << 20;
};

// One TCP connection of the LAN link, on either side: its bytes cut into
// lines, and the lines handed to the handler strictly one after the other,
// each only once the one before has finished, so an order line can never be
// handled before the session opening sent ahead of it, nor a pushed table
// state applied over a newer one. A line over the limit, a hello that never
// comes or a peer that stops reading closes it. Whatever ends it — the peer,
// an error, a limit or the owner — it says closed() once and then deletes
// itself; lines still queued are dropped.
class LinkLineConnection : public QObject {
    Q_OBJECT
public:
    using LineHandler = std::function<QCoro::Task<void>(LinkLineConnection* connection, QString line)>;

    LinkLineConnection(QTcpSocket* socket, const LinkConnectionLimits& limits, LineHandler handler,
                       QObject* parent);

    // Queues one whole line for the peer; false when the connection is gone,
    // or closes now because the peer left too much unread.
    bool write(const QByteArray& line);
    // The peer showed the access token: it may stay as long as it likes.
    void markAdmitted();
    bool isAdmitted() const { return m_admitted; }
    bool isClosed() const { return m_closed; }
    void close();

    // What the device said in its accepted hello.
    QString deviceId;
    QString deviceName;

Q_SIGNALS:
    void closed();

private:
    void readAvailable();
    QCoro::Task<void> drain();

    QTcpSocket* m_socket;
    qsizetype m_maxLineBytes;
    qint64 m_maxUnsentBytes;
    link::LineBuffer m_lines;
    LineHandler m_handler;
    QTimer m_helloDeadline;
    std::deque<QString> m_queue;
    bool m_draining = false;
    bool m_admitted = false;
    bool m_closed = false;
};

} // namespace norvelle
