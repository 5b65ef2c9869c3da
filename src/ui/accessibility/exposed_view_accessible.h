#pragma once

#include "ui/accessibility/exposed_item_accessible.h"
#include "ui/accessibility/shown_widget_accessible.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QAbstractItemView;
class QListView;

namespace norvelle {

class ExposedHeaderAccessible;

// A view given to exposeItems(), or one that no reading was given for
// (readItemViewsSafely()). Its children are its items, row after row;
// a table's are laid out as the toolkit's own tables are (its events name
// children by that layout): a first row of headers, the corner and then each
// column's title, and before each row that row's header, which stays
// invisible while the view hides it; a tree's (read as the table of its
// first rows) have no row headers and no corner: its columns' titles, then
// its rows. A table also answers as a table: its rows and columns, the cell
// at a row and column, the headers of a column.
class ExposedViewAccessible : public ShownWidgetAccessible, public QAccessibleTableInterface {
public:
    ExposedViewAccessible(QAbstractItemView* view, SharedItemAccessibility how);
    ~ExposedViewAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int number) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Any row and column a reader asks for answers: one that is not (or no
    // longer) there with a cell that says so, since the toolkit's bridge
    // reads some answers without looking.
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return columns(); }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    // The rows' buttons and fields are what a reader works, not a selection.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { fileItems(); }

    // The header of the column, for its cells; null when there is none.
    QAccessibleInterface* columnHeader(int column) const;
    // An event named the item: a reader may be standing on it.
    void noteToldOf(const ExposedItemAccessible* item) const;
    // The item of the index, for the widget the view shows in it.
    QAccessibleInterface* item(const QModelIndex& index) const;

private:
    QAbstractItemView* view() const;
    bool isTable() const { return titled(); }
    // Whether a row of the columns' titles comes first (a table view's, a
    // tree's). Asked each time: a view may be read while it is being built,
    // before it has its headers.
    bool titled() const;
    // A list view shows one column of its model (the first unless told
    // another): the items of the others are not the list's, nor where it
    // draws them.
    const QListView* list() const;
    int shownColumn(int place) const;
    int columns() const;
    // Children per row, rows of headers before the items, and headers before
    // each row's items (a table view's: its rows' headers, the corner before
    // the titles).
    int width() const { return columns() + rowHeaders(); }
    int headerRows() const { return titled() ? 1 : 0; }
    int rowHeaders() const;
    // The item's child number; -1 for an item that is not the view's (under
    // another root, in a column a list does not show).
    int numberOf(const QModelIndex& index) const;
    QAccessibleInterface* item(const QModelIndex& index, int number) const;
    QAccessibleInterface* header(int kind, int section, int number) const;
    ExposedItemAccessible* makeItem(const QModelIndex& index) const;

    // Items follow the rows they stand for, as the view's widgets in them
    // do: a row put in or taken away above keeps a reader's item of a row
    // below the same object, at its new place. An item of a row that goes
    // is told gone (it hides and leaves the table) while it still answers
    // for its row, answers as gone from then on, and is deleted a turn
    // later, once the reader was told.
    void followModel() const;
    // Files every item under the child number of its row and column now;
    // lets go those that no longer stand for an item of the view.
    void fileItems() const;
    // Tells the items of the rows (columns) about to go that they go.
    void tellGoing(Qt::Orientation orientation, const QModelIndex& parent, int first, int last) const;
    // Tells the going items that they go: every one while they are few; of
    // many (a reset, a filter, a long range of rows), only those an event
    // named lately, where a reader may stand. A reader that walked thousands
    // of items is not told of each one: the rest go as the toolkit's own
    // views let theirs go, unannounced, and answer as gone from then on.
    void tellGone(const QList<QAccessibleInterface*>& going) const;
    void tellGone(QAccessibleInterface* item) const;
    void letGo(QAccessible::Id id) const;
    void deleteLetGo() const;
    ExposedItemAccessible* filedItem(int number) const;

    SharedItemAccessibility m_how;
    mutable QHash<int, QAccessible::Id> m_items; // by child number, while not m_moving
    // Between a change of the model's rows or columns and its end: an item
    // may then stand under another number than it is filed by.
    mutable bool m_moving = false;
    mutable QList<QAccessible::Id> m_letGo; // told gone, deleted at the next turn
    mutable QObject m_turns; // the context of that deletion
    mutable QList<QAccessible::Id> m_toldOf; // items events named lately, the latest last
    mutable QHash<int, QAccessible::Id> m_headerIds; // by child number
    mutable QAccessible::Id m_missing = 0; // the cell of a row or column that is not there
    mutable QPointer<const QAbstractItemModel> m_followed;
    mutable std::unique_ptr<QObject> m_following; // the context of what follows m_followed
};

// An event about to reach a reader names the object: when it is an item of
// an exposed view, the view keeps it among those a reader may stand on.
void noteToldOf(QAccessibleInterface* told);

} // namespace norvelle
