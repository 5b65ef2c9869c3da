#include "ui/tab_stops.h"

#include <QWidget>

#include <algorithm>

namespace norvelle {

namespace {

bool isTabStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

bool within(const QWidget* part, const QWidget* widget)
{
    return widget == part || part->isAncestorOf(widget);
}

// The stop Tab meets last before the parts: the last within `after`, else
// the last before it that is none of theirs.
QWidget* anchorFor(QWidget* after, const QList<QWidget*>& parts)
{
    const QList<QWidget*> own = tabStopsWithin(after);
    if (!own.isEmpty())
        return own.last();
    const auto inParts = [&parts](const QWidget* widget) {
        return std::any_of(parts.begin(), parts.end(), [widget](const QWidget* part) { return within(part, widget); });
    };
    for (QWidget* widget = after->previousInFocusChain(); widget != after; widget = widget->previousInFocusChain())
        if (isTabStop(widget) && !inParts(widget))
            return widget;
    return nullptr;
}

} // namespace

QList<QWidget*> tabStopsWithin(QWidget* part)
{
    QList<QWidget*> stops;
    if (!part)
        return stops;
    // The window's chain is a ring: one turn from the part meets all of it.
    QWidget* widget = part;
    do {
        if (isTabStop(widget) && within(part, widget))
            stops.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != part);
    return stops;
}

void placeTabStopsAfter(QWidget* after, const QList<QWidget*>& parts)
{
    if (!after)
        return;
    QWidget* previous = anchorFor(after, parts);
    if (!previous)
        return;
    for (QWidget* part : parts) {
        if (!part || part->window() != previous->window())
            continue;
        for (QWidget* stop : tabStopsWithin(part)) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace norvelle
