/*
 * Puts plain text on the application's system clipboard through Qt.
 */
#include "platform/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace norvelle {

void SystemClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace norvelle
