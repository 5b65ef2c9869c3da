#include "ui/scroll_into_view.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace norvelle {

namespace {

// How deep the layouts around a widget nest, at the most, between it and
// its window.
constexpr int kLayoutLevels = 8;

// Scrolls the area up or down until the widget inside it shows whole, or
// its top when it is taller than the area.
void showIn(QScrollArea* area, const QWidget* widget)
{
    QScrollBar* bar = area->verticalScrollBar();
    const int top = widget->mapTo(area->widget(), QPoint(0, 0)).y();
    const int bottom = top + widget->height();
    const int room = area->viewport()->height();
    if (top < bar->value() || bottom - top > room)
        bar->setValue(top);
    else if (bottom > bar->value() + room)
        bar->setValue(bottom - room);
}

} // namespace

void scrollIntoView(QWidget* widget)
{
    // What an area further out shows: the list the widget lies in, whole
    // when it has room for it (the lines around a line), else the widget.
    QWidget* inner = widget;
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        showIn(area, inner->height() <= area->viewport()->height() ? inner : widget);
        inner = area;
    }
}

void scrollIntoViewOnceLaidOut(QWidget* widget)
{
    // The widget is the timer's context: gone, nothing is called.
    QTimer::singleShot(0, widget, [widget] {
        const QPointer<QWidget> alive(widget);
        // Each round lays out one level further out (a line in its list, the
        // list in its sheet, the sheet in its page); requests posted while a
        // round runs wait for the next one.
        for (int round = 0; round < kLayoutLevels; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (alive)
            scrollIntoView(widget);
    });
}

void keepFocusInView()
{
    static const bool kept = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            if (now)
                scrollIntoViewOnceLaidOut(now);
        });
        return true;
    }();
    Q_UNUSED(kept);
}

} // namespace norvelle
