#include "ui/table_tab_order.h"

#include "ui/tab_stops.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QList>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace norvelle {

namespace {

// Where a control of a row out of view keeps the focus policy it had.
constexpr char kHeldPolicy[] = "norvelle_tabPolicyOutOfView";

// The policy the widget has when its row is in view.
Qt::FocusPolicy ownPolicy(const QWidget* widget)
{
    const QVariant held = widget->property(kHeldPolicy);
    return held.isValid() ? Qt::FocusPolicy(held.toInt()) : widget->focusPolicy();
}

// Takes the widget and those within it out of Tab's way, or puts them back.
void reachByTab(QWidget* cell, bool reached)
{
    QList<QWidget*> widgets = cell->findChildren<QWidget*>();
    widgets.prepend(cell);
    for (QWidget* widget : std::as_const(widgets)) {
        const QVariant held = widget->property(kHeldPolicy);
        if (reached && held.isValid()) {
            widget->setFocusPolicy(Qt::FocusPolicy(held.toInt()));
            widget->setProperty(kHeldPolicy, QVariant());
        } else if (!reached && !held.isValid() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setProperty(kHeldPolicy, int(widget->focusPolicy()));
            widget->setFocusPolicy(Qt::ClickFocus);
        }
    }
}

class TableTabOrder : public QObject {
public:
    TableTabOrder(QAbstractItemView* view, std::function<QWidget*(const QModelIndex&)> cellAt)
        : QObject(view), m_view(view), m_viewport(view->viewport()), m_cellAt(std::move(cellAt))
    {
        view->setTabKeyNavigation(false);
        view->installEventFilter(this);
        m_viewport->installEventFilter(this);
        if (const QAbstractItemModel* model = view->model()) {
            const auto later = [this] { orderLater(); };
            connect(model, &QAbstractItemModel::rowsInserted, this, later);
            connect(model, &QAbstractItemModel::rowsRemoved, this, later);
            connect(model, &QAbstractItemModel::rowsMoved, this, later);
            connect(model, &QAbstractItemModel::columnsInserted, this, later);
            connect(model, &QAbstractItemModel::columnsMoved, this, later);
            connect(model, &QAbstractItemModel::layoutChanged, this, later);
            connect(model, &QAbstractItemModel::modelReset, this, later);
        }
        if (const auto* table = qobject_cast<const QTableView*>(view))
            connect(table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { orderLater(); });
        // Rows scrolled into view, or out of it.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { orderLater(); });
        connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { orderLater(); });
        orderLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A cell widget joins the window's chain at its end when it is put
        // in, and a table built apart joins it when it is put on its page.
        // (The view is not asked for its viewport here: a view being
        // destroyed still sends its events through.)
        if (watched == m_viewport && event->type() == QEvent::ChildAdded) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                watchKeys(static_cast<QWidget*>(child));
            orderLater();
        }
        if ((watched == m_view && event->type() == QEvent::Show) ||
            (watched == m_viewport && event->type() == QEvent::Resize))
            orderLater();
        if (event->type() == QEvent::FocusIn && watched != m_view && watched != m_viewport)
            followFocus(static_cast<QWidget*>(watched));
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Keys the cells' controls leave unused come up to the table.
        if (watched == m_view && (key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            leave(!backwards);
            event->accept();
            return true;
        }
        // The arrows up and down, on a row's button, go to another row: the
        // toolkit's buttons would take them for Tab; Home and End go to the
        // first row and the last, which the table would take from its own
        // current cell. (A field or a drop-down in a cell keeps them for
        // itself.)
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->hasFocus()) {
            if (const int step = rowStep(*key); step != 0) {
                moveRows(button, step);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool inside(const QWidget* widget) const { return widget == m_view || m_view->isAncestorOf(widget); }

    // The cell widget that holds the widget: a child of the viewport.
    QWidget* cellHolding(QWidget* widget) const
    {
        while (widget && widget->parentWidget() != m_viewport)
            widget = widget->parentWidget();
        return widget;
    }

    QModelIndex indexOf(const QWidget* cell) const
    {
        const QModelIndex index = m_view->indexAt(cell->geometry().center());
        return index.isValid() && m_view->indexWidget(index) == cell ? index : QModelIndex();
    }

    void watchKeys(QWidget* cell)
    {
        cell->installEventFilter(this);
        for (QWidget* inner : cell->findChildren<QWidget*>())
            inner->installEventFilter(this);
    }

    // Rows a key moves by, a screenful counted as kPage and all the way as
    // kAll; 0 for any other key. Home and End go all the way with Ctrl or
    // without: a row's buttons have no line of their own to go along.
    static constexpr int kPage = 1 << 20;
    static constexpr int kAll = 1 << 21;
    static int rowStep(const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
        if (held == Qt::ControlModifier)
            return key.key() == Qt::Key_Home ? -kAll : key.key() == Qt::Key_End ? kAll : 0;
        if (held != Qt::NoModifier)
            return 0;
        switch (key.key()) {
        case Qt::Key_Up:
            return -1;
        case Qt::Key_Down:
            return 1;
        case Qt::Key_PageUp:
            return -kPage;
        case Qt::Key_PageDown:
            return kPage;
        case Qt::Key_Home:
            return -kAll;
        case Qt::Key_End:
            return kAll;
        default:
            return 0;
        }
    }

    // The view's current cell is the one whose control has the keys: a key
    // the control leaves to the view (a letter it searches the rows by)
    // starts from that row, not from the first. Quietly: told of a new
    // current cell, the view would tell a reader the cell has the focus,
    // which the control in it has.
    void followFocus(QWidget* focused)
    {
        QWidget* cell = cellHolding(focused);
        const QModelIndex index = cell ? indexOf(cell) : QModelIndex();
        QItemSelectionModel* cursor = m_view->selectionModel();
        if (index.isValid() && cursor && cursor->currentIndex() != index) {
            const QSignalBlocker quiet(cursor);
            cursor->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }

    // Gives the focus to the control of the row `step` rows away that
    // stands where the focused one does in its row, scrolled into view.
    void moveRows(QWidget* focused, int step)
    {
        QWidget* cell = cellHolding(focused);
        const QModelIndex from = cell ? indexOf(cell) : QModelIndex();
        const QAbstractItemModel* model = m_view->model();
        if (!from.isValid() || !model)
            return;
        const auto stopsOf = [](QWidget* holder) {
            QList<QWidget*> stops;
            QList<QWidget*> widgets = holder->findChildren<QWidget*>();
            widgets.prepend(holder);
            for (QWidget* widget : std::as_const(widgets))
                if ((ownPolicy(widget) & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden())
                    stops.append(widget);
            return stops;
        };
        const qsizetype place = std::max<qsizetype>(0, stopsOf(cell).indexOf(focused));
        const int rows = model->rowCount(m_view->rootIndex());
        if (std::abs(step) == kPage) {
            // A screenful: the rows the viewport holds, less one that stays in sight.
            const int height = std::max(1, m_view->visualRect(from).height());
            step = (step > 0 ? 1 : -1) * std::max(1, m_viewport->height() / height - 1);
        } else if (std::abs(step) == kAll) {
            step = step > 0 ? rows : -rows;
        }
        // The nearest row that has such a control, no further than the end.
        for (int row = std::clamp(from.row() + step, 0, rows - 1); row != from.row();
             row += step > 0 ? -1 : 1) {
            const QModelIndex index = model->index(row, from.column(), m_view->rootIndex());
            QWidget* target = m_cellAt ? m_cellAt(index) : m_view->indexWidget(index);
            const QList<QWidget*> stops = target ? stopsOf(target) : QList<QWidget*>();
            if (stops.isEmpty())
                continue;
            m_view->scrollTo(index);
            order();
            stops.value(std::min(place, stops.size() - 1))->setFocus(Qt::OtherFocusReason);
            return;
        }
    }

    // One ordering for whatever changed during this turn.
    void orderLater()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { order(); }, Qt::QueuedConnection);
    }

    void order()
    {
        m_pending = false;
        const QAbstractItemModel* model = m_view->model();
        if (!model)
            return;
        // After the last stop before the table, wherever the chain holds
        // the cells' controls now, the cells of the rows in view in reading
        // order; the cells of the rows out of view, or only partly in it
        // (made ahead of a scroll, or for a reader), are no stops until
        // they come into view.
        const auto* table = qobject_cast<const QTableView*>(m_view);
        const QHeaderView* header = table ? table->horizontalHeader() : nullptr;
        const QRect shown = m_viewport->rect();
        struct Placed {
            int row;
            int place;
            QWidget* cell;
        };
        std::vector<Placed> inView;
        for (QObject* child : m_viewport->children()) {
            auto* cell = qobject_cast<QWidget*>(child);
            if (!cell || cell->isWindow())
                continue;
            const QModelIndex index = indexOf(cell);
            if (!index.isValid())
                continue;
            // Wholly, from top to bottom: Tab on a row half in view would
            // scroll the table to it, and so on down every row.
            const QRect place = cell->geometry();
            const bool seen = place.top() >= shown.top() && place.bottom() <= shown.bottom();
            reachByTab(cell, seen);
            if (seen)
                inView.push_back({index.row(), header ? header->visualIndex(index.column()) : index.column(), cell});
        }
        std::sort(inView.begin(), inView.end(), [](const Placed& a, const Placed& b) {
            return std::pair(a.row, a.place) < std::pair(b.row, b.place);
        });
        QList<QWidget*> cells;
        for (const Placed& placed : inView)
            cells.append(placed.cell);
        placeTabStopsAt(m_view, cells);
    }

    // Gives the focus to the first control past the table's that takes it
    // by Tab, in the direction given.
    void leave(bool forwards)
    {
        for (QWidget* widget = next(m_view, forwards); widget != m_view; widget = next(widget, forwards)) {
            if (inside(widget) || !isTabStop(widget) || !widget->isVisible() || !widget->isEnabled())
                continue;
            widget->setFocus(forwards ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }

    static QWidget* next(QWidget* widget, bool forwards)
    {
        return forwards ? widget->nextInFocusChain() : widget->previousInFocusChain();
    }

    QAbstractItemView* m_view; // whose child this is
    QWidget* m_viewport; // the view's, which dies with it
    std::function<QWidget*(const QModelIndex&)> m_cellAt;
    bool m_pending = false;
};

} // namespace

void tabThroughCells(QAbstractItemView* view, std::function<QWidget*(const QModelIndex&)> cellAt)
{
    new TableTabOrder(view, std::move(cellAt));
}

} // namespace norvelle
