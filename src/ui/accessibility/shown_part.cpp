#include "ui/accessibility/shown_part.h"

#include <QWidget>

namespace norvelle {

QRect shownPart(const QWidget* widget, const QRect& area)
{
    if (!widget || !widget->isVisible())
        return {};
    QRect part = area & widget->rect();
    const QWidget* at = widget;
    // Each widget cuts what it holds to its own rectangle, up to the window.
    while (!part.isEmpty() && !at->isWindow() && at->parentWidget()) {
        part.translate(at->pos());
        at = at->parentWidget();
        part &= at->rect();
    }
    return part.isEmpty() ? QRect() : QRect(at->mapToGlobal(part.topLeft()), part.size());
}

QRect shownPart(const QWidget* widget)
{
    return widget ? shownPart(widget, widget->rect()) : QRect();
}

} // namespace norvelle
