#include "ui/tab_stops.h"

#include <QHash>
#include <QWidget>

#include <vector>

namespace norvelle {

namespace {

// The part (one of them) that holds the widget, or -1.
int partHolding(const QHash<const QWidget*, int>& parts, const QWidget* widget)
{
    for (const QWidget* up = widget; up; up = up->isWindow() ? nullptr : up->parentWidget())
        if (const auto found = parts.constFind(up); found != parts.cend())
            return *found;
    return -1;
}

QHash<const QWidget*, int> numbered(const QList<QWidget*>& parts)
{
    QHash<const QWidget*, int> out;
    for (int i = 0; i < parts.size(); ++i)
        if (parts[i] && !out.contains(parts[i]))
            out.insert(parts[i], i);
    return out;
}

// The stops within the parts that stand in the window, part by part, each
// part's in the order Tab meets them now: one turn of the window's chain,
// which is a ring that starts at the window.
QList<QWidget*> stopsWithin(QWidget* window, const QList<QWidget*>& parts)
{
    const QHash<const QWidget*, int> known = numbered(parts);
    std::vector<QList<QWidget*>> byPart(size_t(parts.size()));
    QWidget* widget = window;
    do {
        if (isTabStop(widget))
            if (const int part = partHolding(known, widget); part >= 0)
                byPart[size_t(part)].append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    QList<QWidget*> stops;
    for (const QList<QWidget*>& own : byPart)
        stops.append(own);
    return stops;
}

// The last stop before the widget in its window's chain, none of the parts'
// (nor, given a holder, within it); the window itself, where its chain
// starts, when there is none. (Going on past the window would come round
// to the chain's end: the parts would go last instead of first.)
QWidget* stopBefore(QWidget* widget, const QList<QWidget*>& parts, const QWidget* holder = nullptr)
{
    const QHash<const QWidget*, int> known = numbered(parts);
    QWidget* window = widget->window();
    for (QWidget* earlier = widget->previousInFocusChain(); earlier && earlier != widget && earlier != window;
         earlier = earlier->previousInFocusChain())
        if (isTabStop(earlier) && partHolding(known, earlier) < 0
            && !(holder && (earlier == holder || holder->isAncestorOf(earlier))))
            return earlier;
    return window;
}

// Chains the parts' stops, part by part, right after previous.
void chainAfter(QWidget* previous, const QList<QWidget*>& parts)
{
    if (!previous)
        return;
    // The toolkit chains only after a widget that takes the focus; a window
    // (the chain's start) mostly takes none: it does for the moment.
    const Qt::FocusPolicy policy = previous->focusPolicy();
    const bool fromStart = previous->isWindow() && policy == Qt::NoFocus;
    if (fromStart)
        previous->setFocusPolicy(Qt::TabFocus);
    QWidget* anchor = previous;
    for (QWidget* stop : stopsWithin(anchor->window(), parts)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    if (fromStart)
        anchor->setFocusPolicy(policy);
}

} // namespace

bool isTabStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

QList<QWidget*> tabStopsWithin(QWidget* part)
{
    return part ? stopsWithin(part->window(), {part}) : QList<QWidget*>();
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

void placeTabStopsAt(QWidget* place, const QList<QWidget*>& parts)
{
    if (place)
        chainAfter(stopBefore(place, parts, place), parts);
}

} // namespace norvelle
