/*
 * Splits incoming bytes at each "\n" and carries an unfinished line over to the next call in
 * m_pending. Overflow is permanent: once set, every later call returns nothing.
 */
#include "services/line_framer.h"

namespace norvelle {

std::vector<QByteArray> LineFramer::append(const QByteArray& bytes)
{
    std::vector<QByteArray> lines;
    if (m_overflowed)
        return lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype pieceEnd = end < 0 ? bytes.size() : end;
        // The check comes before appending, so a line of exactly m_maxLineBytes passes. With a
        // limit of 5 and pending "ab", appending "cd\nefghij" yields "abcd". The next piece, 6
        // bytes, then overflows.
        if (m_pending.size() + (pieceEnd - start) > m_maxLineBytes) {
            m_overflowed = true;
            m_pending.clear();
            return lines;
        }
        m_pending.append(bytes.constData() + start, pieceEnd - start);
        if (end < 0)
            break;
        lines.push_back(takePending());
        start = end + 1;
    }
    return lines;
}

QByteArray LineFramer::takePending()
{
    QByteArray line;
    // Swapping leaves m_pending empty without copying the bytes.
    line.swap(m_pending);
    return line;
}

} // namespace norvelle
