/*
 * Gives the keyboard focus back to a list row's first focusable control once the list's model next
 * changes state. The free function makes a KeysBack, a child of the list, only when the model is a
 * LiveTableModelBase. That object answers the first of two signals, a focus change anywhere in the
 * application or the model's stateChanged, and then deletes itself; on the second it finds the row
 * again and scrolls to it.
 */
#include "ui/keys_back_to_row.h"

#include "ui/live_list_view.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace norvelle {

namespace {

// The first control of the cell that takes the keys; the cell itself when
// none does.
QWidget* firstControl(QWidget* cell)
{
    // Searches the cell's children recursively and takes the first that accepts focus, is enabled
    // and is not hidden.
    for (QWidget* widget : cell->findChildren<QWidget*>())
        if (widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() && !widget->isHidden())
            return widget;
    return cell;
}

// Waits for the list's next rows, then gives the keys to the row; lives
// until then, or until the keys move meanwhile.
class KeysBack : public QObject {
public:
    // m_stood is read through m_findRow, which is declared, and so set, before it.
    KeysBack(LiveListView* list, int column, std::function<int()> findRow, QWidget* form, KeysToRow keysToRow)
        : QObject(list),
          m_list(list),
          m_rows(qobject_cast<LiveTableModelBase*>(list->table()->model())),
          m_column(column),
          m_findRow(std::move(findRow)),
          m_form(form),
          m_keysToRow(std::move(keysToRow)),
          m_stood(m_findRow())
    {
        // Any focus move means a person went elsewhere, so the wait ends unanswered.
        connect(qApp, &QApplication::focusChanged, this, &KeysBack::finish);
        connect(m_rows, &LiveTableModelBase::stateChanged, this, &KeysBack::rowsRead);
    }

private:
    void finish()
    {
        // Disconnecting both keeps either signal from calling in again before deleteLater runs.
        disconnect(qApp, nullptr, this, nullptr);
        disconnect(m_rows, nullptr, this, nullptr);
        deleteLater();
    }

    void rowsRead()
    {
        // Stopped first, so this answers one state change at most, whatever it finds.
        finish();
        if (!m_form || m_rows->state() != LiveTableModelBase::State::Ready || m_rows->rowCount() == 0)
            return;
        const QWidget* holder = m_form->window()->focusWidget();
        // No focus, or focus within the form: otherwise a person moved it and it stays.
        if (holder && holder != m_form && !m_form->isAncestorOf(holder))
            return;
        const int found = m_findRow();
        // A row gone falls back to where it stood, kept in range: stood at 7 with 5 rows gives row
        // 4.
        const int row = found >= 0 ? found : std::clamp(m_stood, 0, m_rows->rowCount() - 1);
        QWidget* cell = m_list->cellWidget(row, m_column);
        if (!cell)
            return;
        m_list->table()->scrollTo(m_rows->index(row, m_column));
        QWidget* control = firstControl(cell);
        if (m_keysToRow)
            m_keysToRow(control);
        else
            control->setFocus(Qt::OtherFocusReason);
    }

    LiveListView* m_list; // whose child this is
    LiveTableModelBase* m_rows;
    int m_column;
    std::function<int()> m_findRow;
    QPointer<QWidget> m_form;
    KeysToRow m_keysToRow;
    int m_stood;
};

} // namespace

void keysBackToRowOnceRead(LiveListView* list, int column, std::function<int()> findRow, QWidget* form,
                           KeysToRow keysToRow)
{
    if (qobject_cast<LiveTableModelBase*>(list->table()->model()))
        new KeysBack(list, column, std::move(findRow), form, std::move(keysToRow));
}

} // namespace norvelle
