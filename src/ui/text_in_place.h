#pragma once

#include <QLabel>
#include <QString>

namespace norvelle {

// Shows the text only when it differs from the one shown: a row updated in
// place would otherwise tell a listening reader that each of its unchanged
// texts changed.
inline void showTextInPlace(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace norvelle
