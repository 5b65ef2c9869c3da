#include "ui/page_entry.h"

#include "ui/harmless_controls.h"
#include "ui/page_frame.h"
#include "ui/tab_stops.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace norvelle {

namespace {

constexpr char kStartPart[] = "norvellePageStart";

// The stop stands in the top bar of a page frame within the page.
bool inTopBar(const QWidget* stop, const QWidget* page)
{
    for (const QWidget* up = stop; up && up != page; up = up->parentWidget())
        if (const auto* frame = qobject_cast<const PageFrame*>(up->parentWidget()); frame && frame->topBar() == up)
            return true;
    return false;
}

QWidget* firstStopWithin(QWidget* part, const QWidget* page)
{
    for (QWidget* stop : tabStopsWithin(part))
        if (stop->isEnabled() && stop->isVisibleTo(page) && !inTopBar(stop, page) && isHarmless(stop))
            return stop;
    return nullptr;
}

} // namespace

void setPageStart(QWidget* page, QWidget* part)
{
    page->setProperty(kStartPart, QVariant::fromValue(QPointer<QWidget>(part)));
}

QWidget* pageStart(QWidget* page)
{
    if (!page)
        return nullptr;
    if (const QPointer<QWidget> part = page->property(kStartPart).value<QPointer<QWidget>>())
        if (QWidget* stop = firstStopWithin(part, page))
            return stop;
    return firstStopWithin(page, page);
}

void enterPageSoon(QWidget* page)
{
    // A window without the keys (a dialog over it, or one just closed with
    // the window's activation on its way) is told now where they go when
    // it has them again: told a turn later, the activation may come first
    // and give them to the window's first control, in the top bar. Nothing
    // is told a reader meanwhile.
    if (!page->isActiveWindow())
        if (QWidget* start = pageStart(page))
            start->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, page, [page = QPointer<QWidget>(page)] {
        if (!page || !page->isVisible())
            return;
        // Placed by the page itself; not by the window's activation, which
        // gives the keys to the top bar's first control.
        QWidget* focus = QApplication::focusWidget();
        if (focus && page->isAncestorOf(focus) && !inTopBar(focus, page))
            return;
        if (QWidget* start = pageStart(page))
            start->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace norvelle
