#include "ui/table_tab_order.h"

#include "ui/tab_stops.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QList>
#include <QTableView>

#include <utility>

namespace norvelle {

namespace {

class TableTabOrder : public QObject {
public:
    explicit TableTabOrder(QAbstractItemView* view) : QObject(view), m_view(view)
    {
        view->setTabKeyNavigation(false);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        if (const QAbstractItemModel* model = view->model()) {
            const auto later = [this] { orderLater(); };
            connect(model, &QAbstractItemModel::rowsInserted, this, later);
            connect(model, &QAbstractItemModel::rowsMoved, this, later);
            connect(model, &QAbstractItemModel::columnsInserted, this, later);
            connect(model, &QAbstractItemModel::columnsMoved, this, later);
            connect(model, &QAbstractItemModel::layoutChanged, this, later);
            connect(model, &QAbstractItemModel::modelReset, this, later);
        }
        if (const auto* table = qobject_cast<const QTableView*>(view))
            connect(table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { orderLater(); });
        orderLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A cell widget joins the window's chain at its end when it is put
        // in, and a table built apart joins it when it is put on its page.
        if ((watched != m_view && event->type() == QEvent::ChildAdded) ||
            (watched == m_view && event->type() == QEvent::Show))
            orderLater();
        // Keys the cells' controls leave unused come up to the table.
        if (watched == m_view && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if ((key->modifiers() & Qt::ControlModifier) &&
                (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                leave(!backwards);
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool inside(const QWidget* widget) const { return widget == m_view || m_view->isAncestorOf(widget); }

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
        // the cells' controls now, the cells in reading order.
        const auto* table = qobject_cast<const QTableView*>(m_view);
        const QHeaderView* header = table ? table->horizontalHeader() : nullptr;
        const QModelIndex root = m_view->rootIndex();
        const int rows = model->rowCount(root);
        const int columns = model->columnCount(root);
        QList<QWidget*> cells;
        for (int row = 0; row < rows; ++row) {
            for (int place = 0; place < columns; ++place) {
                const int column = header ? header->logicalIndex(place) : place;
                if (QWidget* cell = m_view->indexWidget(model->index(row, column, root)))
                    cells.append(cell);
            }
        }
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
    bool m_pending = false;
};

} // namespace

void tabThroughCells(QAbstractItemView* view)
{
    new TableTabOrder(view);
}

} // namespace norvelle
