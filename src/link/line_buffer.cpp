#include "link/line_buffer.h"

#include <utility>

namespace norvelle::link {

LineBuffer::LineBuffer(qsizetype maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

LineBuffer::Lines LineBuffer::append(QByteArrayView bytes)
{
    Lines out;
    if (m_tooLong) {
        out.tooLong = true;
        return out;
    }
    m_pending.append(bytes);
    qsizetype start = 0;
    for (;;) {
        // "\n" never occurs inside a multi-byte UTF-8 sequence, so cutting the
        // bytes there and decoding each line alone reads the same text as
        // decoding the stream as a whole.
        const qsizetype end = m_pending.indexOf('\n', std::max(start, m_scanned));
        if (end < 0)
            break;
        if (end - start > m_maxLineBytes) {
            out.tooLong = true;
            break;
        }
        const QString line = QString::fromUtf8(QByteArrayView(m_pending).sliced(start, end - start)).trimmed();
        if (!line.isEmpty())
            out.lines.push_back(line);
        start = end + 1;
    }
    if (!out.tooLong && m_pending.size() - start > m_maxLineBytes)
        out.tooLong = true;
    if (out.tooLong) {
        m_tooLong = true;
        m_pending = QByteArray();
        m_scanned = 0;
        return out;
    }
    m_pending.remove(0, start);
    m_scanned = m_pending.size();
    return out;
}

QByteArray LineBuffer::takePending()
{
    m_scanned = 0;
    return std::exchange(m_pending, QByteArray());
}

void LineBuffer::clear()
{
    m_pending = QByteArray();
    m_scanned = 0;
    m_tooLong = false;
}

} // namespace norvelle::link
