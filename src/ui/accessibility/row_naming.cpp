#include "ui/accessibility/row_naming.h"

#include <QAbstractButton>
#include <QVariant>

namespace norvelle {

namespace {

// Where a button keeps the name it had before it was named for a row.
constexpr char kOwnNameProperty[] = "norvelleOwnAccessibleName";

QString ownName(QAbstractButton* button)
{
    const QVariant kept = button->property(kOwnNameProperty);
    if (kept.isValid())
        return kept.toString();
    QString name = button->accessibleName();
    if (name.isEmpty())
        name = button->text().remove(QLatin1Char('&'));
    if (name.isEmpty())
        name = button->toolTip();
    button->setProperty(kOwnNameProperty, name);
    return name;
}

} // namespace

void nameButtonsForRow(QWidget* cell, const QString& row)
{
    if (!cell)
        return;
    QList<QAbstractButton*> buttons = cell->findChildren<QAbstractButton*>();
    if (auto* itself = qobject_cast<QAbstractButton*>(cell))
        buttons.prepend(itself);
    const QString named = row.trimmed();
    for (QAbstractButton* button : std::as_const(buttons)) {
        const QString own = ownName(button);
        button->setAccessibleName(named.isEmpty() || own.isEmpty() ? own : own + QStringLiteral(": ") + named);
    }
}

} // namespace norvelle
