#pragma once

#include <QByteArray>

#include <vector>

namespace norvelle {

// Cuts a byte stream into lines at "\n". The bytes of a line that arrives
// over several reads are kept until its end comes, so nothing is lost at a
// read boundary. A line (finished or not) longer than the limit makes the
// stream overflow: a peer that never ends its line cannot make us hold more.
class LineFramer {
public:
    explicit LineFramer(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    // The lines finished by these bytes, in order, without their "\n"; those
    // finished before an overflow too. After an overflow nothing more is
    // taken and every call gives no line.
    std::vector<QByteArray> append(const QByteArray& bytes);

    bool overflowed() const { return m_overflowed; }

    // The bytes of the line not finished yet.
    const QByteArray& pending() const { return m_pending; }
    // Hands over the unfinished line and starts afresh.
    QByteArray takePending();

private:
    qsizetype m_maxLineBytes;
    QByteArray m_pending;
    bool m_overflowed = false;
};

} // namespace norvelle
