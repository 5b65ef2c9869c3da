#pragma once

// Whether a widget can be seen as things stand, without scrolling anything.

#include <QRect>
#include <QWidget>

namespace norvelle::testing {

// The widget's place in its window.
inline QRect inWindow(const QWidget* widget)
{
    return {widget->mapTo(widget->window(), QPoint()), widget->size()};
}

// The part of the widget's place that is not cut by its window or by the
// lists and panels it lies in, as they are scrolled now.
inline QRect shownPart(const QWidget* widget)
{
    QRect shown = inWindow(widget);
    for (const QWidget* up = widget; !up->isWindow() && up->parentWidget(); up = up->parentWidget())
        shown &= inWindow(up->parentWidget());
    return shown;
}

// The widget is shown whole, without scrolling anything for it.
inline bool shownWhole(const QWidget* widget)
{
    return widget->isVisible() && shownPart(widget) == inWindow(widget);
}

} // namespace norvelle::testing
