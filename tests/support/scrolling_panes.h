#pragma once

// The panes that scroll around a widget, and whether a widget can be
// brought into sight by the keyboard.

#include "support/in_sight.h"
#include "ui/vertical_scroll.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStringList>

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

// Whether the area scrolls its content up and down as a whole, or would
// as its content grows: a table inside it that scrolls too is a scroll bar
// inside another. A page that takes the room as it is, its tables
// scrolling within themselves, does not.
inline bool scrollsAsAWhole(const QAbstractScrollArea* area)
{
    if (area->verticalScrollBar()->maximum() > 0)
        return true;
    if (const auto* page = qobject_cast<const VerticalScroll*>(area))
        return page->scrollsAsAWhole();
    return qobject_cast<const QScrollArea*>(area) && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// Every shown area of the window that scrolls up and down inside another
// that scrolls as a whole, named by its class and its size with the one
// around it: a scroll bar inside another. Empty when there is none.
inline QStringList scrollBarsInsideOthers(const QWidget* window)
{
    QStringList nested;
    for (const QAbstractScrollArea* inner : window->findChildren<QAbstractScrollArea*>()) {
        if (!inner->isVisible() || inner->verticalScrollBar()->maximum() == 0)
            continue;
        for (const QWidget* up = inner->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            const auto* outer = qobject_cast<const QAbstractScrollArea*>(up);
            if (!outer || !scrollsAsAWhole(outer))
                continue;
            nested << QStringLiteral("%1 %2×%3 in %4 %5×%6")
                          .arg(QString::fromLatin1(inner->metaObject()->className()))
                          .arg(inner->width())
                          .arg(inner->height())
                          .arg(QString::fromLatin1(outer->metaObject()->className()))
                          .arg(outer->width())
                          .arg(outer->height());
            break;
        }
    }
    return nested;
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
