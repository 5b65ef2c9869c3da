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

bool withinAny(const QList<QWidget*>& parts, const QWidget* widget)
{
    return std::any_of(parts.begin(), parts.end(),
                       [widget](const QWidget* part) { return part && within(part, widget); });
}

// The last stop before the widget in its window's chain, none of the parts'.
QWidget* stopBefore(QWidget* widget, const QList<QWidget*>& parts)
{
    for (QWidget* earlier = widget->previousInFocusChain(); earlier && earlier != widget;
         earlier = earlier->previousInFocusChain())
        if (isTabStop(earlier) && !withinAny(parts, earlier))
            return earlier;
    return nullptr;
}

// Chains the parts' stops, part by part, right after previous.
void chainAfter(QWidget* previous, const QList<QWidget*>& parts)
{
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

} // namespace

QList<QWidget*> tabStopsWithin(QWidget* part)
{
    QList<QWidget*> stops;
    if (!part)
        return stops;
    // The window's chain is a ring that starts at the window: one turn
    // from there meets all of the part, first to last.
    QWidget* start = part->window();
    QWidget* widget = start;
    do {
        if (isTabStop(widget) && within(part, widget))
            stops.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    return stops;
}

void placeTabStopsAfter(QWidget* after, const QList<QWidget*>& parts)
{
    if (!after)
        return;
    const QList<QWidget*> own = tabStopsWithin(after);
    chainAfter(own.isEmpty() ? stopBefore(after, parts) : own.last(), parts);
}

void placeTabStopsBefore(QWidget* before, const QList<QWidget*>& parts)
{
    const QList<QWidget*> own = tabStopsWithin(before);
    if (!own.isEmpty())
        chainAfter(stopBefore(own.first(), parts), parts);
}

} // namespace norvelle
