#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace norvelle::link {

// Cuts the bytes of one connection into its lines of text as they arrive. A
// line ends at "\n"; the bytes after the last "\n" wait for the next read, so
// a line (or one character of it) split across reads comes out whole once.
// Each line is decoded as UTF-8, malformed bytes becoming U+FFFD, and trimmed
// of white space at both ends (a "\r" before the "\n" goes with it); lines
// that are blank are dropped.
//
// A peer that sends a line longer than the limit, or keeps sending without a
// "\n", would make the buffer grow without end: past the limit the buffer
// reports tooLong and stays in that state, dropping whatever comes after,
// until clear(). The caller closes the connection.
class LineBuffer {
public:
    // The most bytes one line may hold before its "\n".
    explicit LineBuffer(qsizetype maxLineBytes);

    struct Lines {
        // The whole lines of this read, in their order (those that came
        // before an over-long one included).
        std::vector<QString> lines;
        // A line passed the limit: close the connection.
        bool tooLong = false;
    };

    Lines append(QByteArrayView bytes);

    // Forgets the pending bytes and a past overflow, as for a new connection.
    void clear();
    // From the next append on (a connection admitted after its hello may
    // send longer lines than before).
    void setMaxLineBytes(qsizetype maxLineBytes) { m_maxLineBytes = maxLineBytes; }

    qsizetype pendingBytes() const { return m_pending.size(); }
    // The bytes of the line not finished yet, for a peer that may send one
    // message without a line end.
    const QByteArray& pending() const { return m_pending; }
    // Hands over the unfinished line and starts it afresh.
    QByteArray takePending();

private:
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    // Where the search for "\n" resumes: the pending bytes before it hold none.
    qsizetype m_scanned = 0;
    bool m_tooLong = false;
};

} // namespace norvelle::link
