/*
 * Exposes a QProgressBar as a ProgressBar with a value interface. The current, minimum and maximum
 * values come straight from the bar, a reader cannot set them, and the in-view state comes from
 * ShownWidgetAccessible.
 */
#include "ui/accessibility/progress_bar_accessible.h"

#include <QProgressBar>

namespace norvelle {

ProgressBarAccessible::ProgressBarAccessible(QProgressBar* bar) : ShownWidgetAccessible(bar, QAccessible::ProgressBar) {}

QString ProgressBarAccessible::text(QAccessible::Text kind) const
{
    // With its text hidden, the bar's Value falls to the base reading rather than the text the bar
    // would show.
    if (kind == QAccessible::Value && bar()->isTextVisible())
        return bar()->text();
    return ShownWidgetAccessible::text(kind);
}

void* ProgressBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return ShownWidgetAccessible::interface_cast(type);
}

QVariant ProgressBarAccessible::currentValue() const
{
    return bar()->value();
}

QVariant ProgressBarAccessible::maximumValue() const
{
    return bar()->maximum();
}

QVariant ProgressBarAccessible::minimumValue() const
{
    return bar()->minimum();
}

QProgressBar* ProgressBarAccessible::bar() const
{
    return static_cast<QProgressBar*>(widget());
}

} // namespace norvelle
