#include "ui/escape_key.h"

#include <QAbstractButton>
#include <QShortcut>

namespace norvelle {

void backOnEscape(QWidget* page, QAbstractButton* back)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(escape, &QShortcut::activated, back, [back] {
        // A disabled button leads nowhere by key either.
        back->click();
    });
}

} // namespace norvelle
