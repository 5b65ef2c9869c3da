#pragma once

// The panes that scroll around a widget, and whether a widget can be
// brought into sight by the keyboard.

#include "support/in_sight.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>

namespace norvelle::testing {

// The scroll areas between the widget and its window that scroll as things
// stand (their content is longer or wider than their view, so a bar shows),
// the innermost first.
inline QList<const QAbstractScrollArea*> scrollingPanes(const QWidget* widget)
{
    QList<const QAbstractScrollArea*> panes;
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        // A widget inside an area sits in its viewport: the area is the viewport's parent.
        const auto* area = qobject_cast<const QAbstractScrollArea*>(up);
        if (area && (area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0))
            panes.append(area);
    }
    return panes;
}

// The widget shows whole, or does once it takes the keyboard's focus as Tab
// gives it (the window being active).
inline bool reachable(QWidget* widget)
{
    if (shownWhole(widget))
        return true;
    // Taken afresh, as Tab coming back round to it would give it.
    widget->clearFocus();
    widget->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    return widget->hasFocus() && shownWhole(widget);
}

} // namespace norvelle::testing
