#include "ui/accessibility/row_naming.h"

#include <QAbstractButton>
#include <QVariant>

#include <algorithm>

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

// A text with a letter or a digit in it: a dash or a blank names nothing.
bool namesSomething(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

QString rowNameOf(const QStringList& texts, const QList<int>& nameColumns)
{
    QStringList said;
    if (namesSomething(texts.value(nameColumns.value(0)))) {
        for (int column : nameColumns)
            if (namesSomething(texts.value(column)))
                said.append(texts.value(column).trimmed());
    } else {
        for (const QString& text : texts)
            if (namesSomething(text))
                said.append(text.trimmed());
    }
    return said.join(QStringLiteral("، "));
}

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
