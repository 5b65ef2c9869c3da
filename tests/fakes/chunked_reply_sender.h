#pragma once

// A bare HTTP peer on 127.0.0.1 that answers its first request with a body in
// chunked transfer encoding, from a thread of its own, so it keeps sending
// while the client's event loop is busy. It hands the system the next chunk
// only once the last one has gone and keeps what the system holds for the
// connection small, so the bytes it could send tell what the client read.
// It stops when the client hangs up.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <future>
#include <thread>

namespace norvelle::testing {

class ChunkedReplySender {
public:
    struct Plan {
        int status = 200;
        QByteArray body;
        // The body is sent this many times over, as one stream.
        int repeats = 1;
    };
    static constexpr qint64 kChunkBytes = 64 * 1024;

    explicit ChunkedReplySender(Plan plan);
    ~ChunkedReplySender();
    ChunkedReplySender(const ChunkedReplySender&) = delete;
    ChunkedReplySender& operator=(const ChunkedReplySender&) = delete;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // Bytes of the reply (head and framing included) the system has taken.
    qint64 bytesSent() const { return m_sent.load(); }
    // The reply is complete, the client hung up, or nobody came.
    bool isDone() const { return m_done.load(); }

private:
    void run(Plan plan, std::promise<quint16> listening);

    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace norvelle::testing
