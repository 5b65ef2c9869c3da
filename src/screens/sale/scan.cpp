/*
 * Rebuilds a field's text after typing over any selection, and joins a scan's leading keys and
 * burst into its code and its candidate codes.
 */
#include "screens/sale/scan.h"

namespace norvelle {

QString FieldState::afterTyping(const QString& typed) const
{
    if (selectionStart >= 0 && selectionLength > 0)
        return text.left(selectionStart) + typed + text.mid(selectionStart + selectionLength);
    return text.left(cursor) + typed + text.mid(cursor);
}

QString Scan::code() const
{
    return leading.join(QString()) + burst;
}

QStringList Scan::codes() const
{
    QStringList codes;
    // The loop runs up to leading.size() inclusive, so leading {a, b} with burst 123 yields ab123,
    // b123, 123.
    for (qsizetype from = 0; from <= leading.size(); ++from) {
        const QString code = (leading.mid(from).join(QString()) + burst).trimmed();
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    return codes;
}

} // namespace norvelle
