#include "ui/scroll_into_view.h"

#include "ui/card.h"
#include "ui/form_row.h"
#include "ui/pending_layouts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace norvelle {

namespace {

// The card whose first thing the unit is (nothing stands above it there
// but the card's title), or null.
const Card* cardLedBy(const QWidget* unit)
{
    for (const QWidget *branch = unit, *up = unit->parentWidget(); up && !up->isWindow();
         branch = up, up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up))
            return nullptr;
        const auto* card = qobject_cast<const Card*>(up);
        const bool first = std::none_of(up->children().cbegin(), up->children().cend(), [&](const QObject* child) {
            const auto* other = qobject_cast<const QWidget*>(child);
            return other && other != branch && other->isVisibleTo(up) && !other->isWindow()
                   && (!card || other != card->titleLabel()) && other->geometry().top() < branch->geometry().top();
        });
        if (!first)
            return nullptr;
        if (card)
            return card;
    }
    return nullptr;
}

// Scrolls the area up or down until the widget inside it shows whole, or
// its top when it is taller than the area. A form's field comes with what
// the area has room for beside it, in this order: the reason it is refused
// under it, its label above it, and the title and edge of the card it is
// the first thing of.
void showIn(QScrollArea* area, const QWidget* widget)
{
    const QWidget* content = area->widget();
    const auto topOf = [content](const QWidget* inside) { return inside->mapTo(content, QPoint(0, 0)).y(); };
    QScrollBar* bar = area->verticalScrollBar();
    const int room = area->viewport()->height();
    int top = topOf(widget);
    int bottom = top + widget->height();
    const auto fits = [room](int from, int to) { return to - from <= room; };
    const FormRow* row = FormRow::holding(widget);
    if (row && !content->isAncestorOf(row))
        row = nullptr;
    if (row && fits(top, topOf(row) + row->height()))
        bottom = topOf(row) + row->height();
    const Card* card = cardLedBy(row ? row : widget);
    if (card && content->isAncestorOf(card) && fits(topOf(card), bottom))
        top = topOf(card);
    else if (row && fits(topOf(row), bottom))
        top = topOf(row);
    if (top < bar->value() || bottom - top > room)
        bar->setValue(top);
    else if (bottom > bar->value() + room)
        bar->setValue(bottom - room);
}

// Brings whatever takes the keyboard's focus into view, unless the focus
// is only given back to the widget that had it when its window let it go:
// the window activated again (a dialog, a window of its own, closed over
// it) or a popup closed. A page scrolled meanwhile (by the wheel, say)
// stays where it was left.
class FocusInViewWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool windowOrPopup = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        const QWidget* window = widget->window();
        if (event->type() == QEvent::FocusOut) {
            if (windowOrPopup)
                remember(window, widget);
        } else if (!windowOrPopup || m_left.value(window) != widget) {
            scrollIntoViewOnceLaidOut(widget);
        }
        return false;
    }

private:
    void remember(const QWidget* window, QWidget* widget)
    {
        m_left.removeIf([](const auto& entry) { return entry.value().isNull(); });
        m_left.insert(window, widget);
    }

    // Per window, the widget that had the focus when the window let it go.
    QHash<const QWidget*, QPointer<QWidget>> m_left;
};

} // namespace

void scrollIntoView(QWidget* widget)
{
    // What an area further out shows: the list the widget lies in, whole
    // when it has room for it (the lines around a line), else the widget.
    QWidget* inner = widget;
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        // A control in a table's cell (a row's button): the table scrolls to its row.
        if (auto* view = qobject_cast<QAbstractItemView*>(up); view && view->viewport()->isAncestorOf(widget)) {
            QWidget* cell = widget;
            while (cell->parentWidget() != view->viewport())
                cell = cell->parentWidget();
            if (const QModelIndex index = view->indexAt(cell->geometry().center()); index.isValid())
                view->scrollTo(index);
            continue;
        }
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
        layOutWhatIsPending();
        if (alive)
            scrollIntoView(widget);
    });
}

void scrollStretchIntoViewOnceLaidOut(QWidget* first, QWidget* last)
{
    const QPointer<QWidget> end(last);
    QTimer::singleShot(0, first, [first, end] {
        const QPointer<QWidget> start(first);
        layOutWhatIsPending();
        if (!start || !end)
            return;
        for (QWidget* up = first->parentWidget(); up; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(first) || !area->widget()->isAncestorOf(end))
                continue;
            const QWidget* content = area->widget();
            const int top = first->mapTo(content, QPoint(0, 0)).y();
            const int bottom = end->mapTo(content, QPoint(0, end->height())).y();
            QScrollBar* bar = area->verticalScrollBar();
            const int room = area->viewport()->height();
            if (bottom - top > room)
                showIn(area, first);
            else if (top < bar->value())
                bar->setValue(top);
            else if (bottom > bar->value() + room)
                bar->setValue(bottom - room);
        }
    });
}

void keepFocusInView()
{
    static QPointer<FocusInViewWatch> installed;
    if (installed)
        return;
    installed = new FocusInViewWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

} // namespace norvelle
