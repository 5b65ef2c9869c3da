#pragma once

#include "ui/live_table_model.h"

#include <QString>

#include <functional>

class QWidget;

namespace norvelle {

class LiveListView;

// After a form beside a list wrote a row (an edit saved), the keys go back
// to that row: to the first control of its cell widget in the column (its
// "تعديل"), the table scrolled to it, once the list has read its rows
// afresh, wherever the row stands then (a new name may sort it elsewhere).
// A reader is told of the control as it takes the keys, and so hears the
// row it is on. A row no longer listed leaves the keys to the row that
// stands where it stood. The keys move only while they are within the form
// that wrote it, or nowhere: keys a person moved on meanwhile stay where
// they went.
//
// Call right after the write returned: it announced its tables before, so
// the list's next rows are those read after it. findRow gives the row's
// place among the list's rows now, -1 when it is not among them.
// keysToRow, when given, brings the list into view with the keys on the
// row's control (a page that shows its form and its list one at a time);
// else the control takes them as it stands.
using KeysToRow = std::function<void(QWidget* control)>;
void keysBackToRowOnceRead(LiveListView* list, int column, std::function<int()> findRow, QWidget* form,
                           KeysToRow keysToRow = {});

// The same for the row of the id, in a list of rows that carry one.
template <typename Row>
void keysBackToRowOnceRead(LiveListView* list, const LiveTableModel<Row>* rows, int column, const QString& id,
                           QWidget* form, KeysToRow keysToRow = {})
{
    keysBackToRowOnceRead(
        list, column,
        [rows, id] {
            const std::vector<Row>& listed = rows->rows();
            for (size_t row = 0; row < listed.size(); ++row)
                if (listed[row].id == id)
                    return int(row);
            return -1;
        },
        form, std::move(keysToRow));
}

} // namespace norvelle
