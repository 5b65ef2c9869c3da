#include "ui/scroll_into_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace norvelle {

void scrollIntoView(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = widget->mapTo(area->widget(), QPoint(0, 0)).y();
        const int bottom = top + widget->height();
        const int room = area->viewport()->height();
        // Above the part in view, or taller than the area: its top at the top.
        if (top < bar->value() || bottom - top > room)
            bar->setValue(top);
        else if (bottom > bar->value() + room)
            bar->setValue(bottom - room);
    }
}

void scrollIntoViewOnceLaidOut(QWidget* widget)
{
    // The widget is the timer's context: gone, nothing is called.
    QTimer::singleShot(0, widget, [widget] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scrollIntoView(widget);
    });
}

} // namespace norvelle
