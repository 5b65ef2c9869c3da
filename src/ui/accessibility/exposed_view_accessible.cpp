/*
 * Reads an item view to a screen reader as a grid of children numbered row by row. In a titled
 * table the first line holds the column titles, and the first place of each line holds the row
 * titles when the table has them. Item and title interfaces are made on demand and registered with
 * the toolkit, filed in m_items and m_headerIds under their number. followModel watches the model.
 * Before a removal, the going items are told to the reader while they still answer for their rows.
 * After any change, fileItems renumbers the filed items and lets go of those that no longer fit.
 * Interfaces let go are deleted on a later turn of the event loop.
 */
#include "ui/accessibility/exposed_view_accessible.h"

#include "ui/accessibility/exposed_field_accessible.h"
#include "ui/accessibility/exposed_header_accessible.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>

#include <utility>

namespace norvelle {

namespace {

using HeaderKind = ExposedHeaderAccessible::Kind;

// Going items a reader is told of one by one, at most: a reader takes a
// few milliseconds over each event, and thousands keep it silent for
// minutes.
constexpr qsizetype kMostToldGone = 32;
// Items lately named by an event (the focus walking a grid, say), those a
// reader may be standing on.
constexpr qsizetype kToldOfKept = 16;

// The cell of a row or column that the table does not have: invalid, in no
// row or column. The toolkit's bridge reads a cell's extent and selection
// straight from whatever the table gives for a row and column, so the table
// gives this rather than nothing.
class MissingTableCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    explicit MissingTableCell(QAbstractItemView* view) : m_view(view) {}

    bool isValid() const override { return false; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return table(); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    // Zero extents and -1 indexes: the cell covers no row or column, so a bridge that reads its
    // place finds nothing there.
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface* table() const override
    {
        // The cell's table is the view's interface, for as long as the view lives.
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }

private:
    QPointer<QAbstractItemView> m_view;
};

} // namespace

ExposedViewAccessible::ExposedViewAccessible(QAbstractItemView* view, SharedItemAccessibility how)
    : ShownWidgetAccessible(view, how->viewRole), m_how(std::move(how))
{
}

ExposedViewAccessible::~ExposedViewAccessible()
{
    // Every interface this view registered is deleted along with it. None of them has an object
    // whose destruction would take it out of the toolkit's registry.
    for (QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    // Interfaces let go wait for a later turn. Deleting them here covers a view that goes before
    // that turn comes.
    deleteLetGo();
    for (QAccessible::Id id : std::as_const(m_headerIds))
        QAccessible::deleteAccessibleInterface(id);
    if (m_missing)
        QAccessible::deleteAccessibleInterface(m_missing);
}

int ExposedViewAccessible::childCount() const
{
    // The count is (rows plus title rows) times width. There are no children at all when there are
    // no columns, and child() returns null for a zero width instead of dividing by it.
    return columns() == 0 ? 0 : (rowCount() + headerRows()) * width();
}

QAccessibleInterface* ExposedViewAccessible::child(int number) const
{
    const int across = width();
    if (across == 0 || number < 0 || number >= childCount())
        return nullptr;
    const int line = number / across;
    const int place = number % across;
    // An untitled view maps each line straight to a model row. For a list, every place maps to its
    // one model column.
    if (!titled())
        return item(view()->model()->index(line, shownColumn(place), view()->rootIndex()), number);
    const bool rowHeader = rowHeaders() && place == 0;
    if (line == 0)
        return rowHeader ? header(int(HeaderKind::Corner), -1, number)
                         : header(int(HeaderKind::Column), place - rowHeaders(), number);
    if (rowHeader)
        return header(int(HeaderKind::Row), line - 1, number);
    return item(view()->model()->index(line - 1, place - rowHeaders(), view()->rootIndex()), number);
}

int ExposedViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (const auto* found = dynamic_cast<const ExposedItemAccessible*>(child)) {
        // An item from another model, such as one made before the view's model was replaced, is
        // not a child of this view.
        if (!found->isValid() || found->index().model() != view()->model())
            return -1;
        return numberOf(found->index());
    }
    const auto* heading = dynamic_cast<const ExposedHeaderAccessible*>(child);
    // A title counts only when its parent is this view's interface, that is, when it was made for
    // this view.
    if (!heading || !heading->isValid() || heading->parent() != this)
        return -1;
    switch (heading->kind()) {
    case HeaderKind::Corner:
        return 0;
    case HeaderKind::Column:
        return heading->section() + rowHeaders();
    case HeaderKind::Row:
        return (heading->section() + 1) * width();
    }
    return -1;
}

QAccessibleInterface* ExposedViewAccessible::childAt(int x, int y) const
{
    // A point over the column titles finds a title. logicalIndexAt accounts for moved sections and
    // gives the model's column.
    if (QHeaderView* titles = titled() ? columnTitlesOf(view()) : nullptr) {
        const QPoint at = titles->viewport()->mapFromGlobal(QPoint(x, y));
        // A hidden header is passed over, and the point goes on to the items.
        if (titles->isVisible() && titles->viewport()->rect().contains(at)) {
            const int column = titles->logicalIndexAt(at);
            // A point past the last title, in the header's empty end, finds nothing.
            return column < 0 ? nullptr : columnHeader(column);
        }
    }
    // Elsewhere the point finds the item under it. numberOf gives -1 for an index under another
    // root, and child() turns that into null.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(numberOf(index)) : nullptr;
}

QAccessibleInterface* ExposedViewAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // The reader is pointed at the current item only while the view itself holds the focus.
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    return child(numberOf(current));
}

void* ExposedViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface && isTable())
        return static_cast<QAccessibleTableInterface*>(this);
    return ShownWidgetAccessible::interface_cast(type);
}

QAccessibleInterface* ExposedViewAccessible::cellAt(int row, int column) const
{
    // A negative or out-of-range row or column, or a view with no model, gets the invalid cell
    // instead of null, because the bridge reads whatever cell it is given.
    const QModelIndex index = row >= 0 && column >= 0 && view()->model()
                                  ? view()->model()->index(row, column, view()->rootIndex())
                                  : QModelIndex();
    if (index.isValid())
        if (QAccessibleInterface* cell = child(numberOf(index)))
            return cell;
    // One invalid cell is registered on the first miss and reused for every later one. The
    // destructor deletes it.
    if (!m_missing)
        m_missing = QAccessible::registerAccessibleInterface(new MissingTableCell(view()));
    return QAccessible::accessibleInterface(m_missing);
}

int ExposedViewAccessible::selectedCellCount() const
{
    return int(selectedCells().size());
}

QList<QAccessibleInterface*> ExposedViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    // Selected indexes that are not children, such as those under another root or in a column a
    // list does not show, are left out. So the count can be lower than the selection's.
    if (QItemSelectionModel* selection = view()->selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            if (QAccessibleInterface* cell = child(numberOf(index)))
                cells << cell;
    return cells;
}

QString ExposedViewAccessible::columnDescription(int column) const
{
    // A column's description is its horizontal title from the model. It is empty without a model.
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int ExposedViewAccessible::rowCount() const
{
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QList<int> ExposedViewAccessible::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel* selection = view()->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows << index.row();
    return rows;
}

bool ExposedViewAccessible::isRowSelected(int row) const
{
    QItemSelectionModel* selection = view()->selectionModel();
    return selection && selection->isRowSelected(row, view()->rootIndex());
}

QAccessibleInterface* ExposedViewAccessible::columnHeader(int column) const
{
    // Columns are counted after the corner, so in a table with row titles column 0 is child 1.
    return titled() && column >= 0 && column < columns() ? child(column + rowHeaders()) : nullptr;
}

QAccessibleInterface* ExposedViewAccessible::item(const QModelIndex& index) const
{
    // Only indexes of the view's current model are looked up; any other index gives null.
    return index.isValid() && index.model() == view()->model() ? child(numberOf(index)) : nullptr;
}

QAbstractItemView* ExposedViewAccessible::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

bool ExposedViewAccessible::titled() const
{
    // A table view's headers exist, shown or not, and so does a tree's
    // header over its columns; a list has none.
    return m_how->viewRole == QAccessible::Table && columnTitlesOf(view());
}

int ExposedViewAccessible::rowHeaders() const
{
    // Only a table view has row titles. A tree, though titled, has only its column header.
    return titled() && qobject_cast<const QTableView*>(view()) ? 1 : 0;
}

const QListView* ExposedViewAccessible::list() const
{
    // A list view is never titled, since it has no column header, so this yields the view whenever
    // it is a list.
    return titled() ? nullptr : qobject_cast<const QListView*>(view());
}

int ExposedViewAccessible::shownColumn(int place) const
{
    const QListView* shown = list();
    // A list shows one model column, and every place maps to it.
    return shown ? shown->modelColumn() : place;
}

int ExposedViewAccessible::columns() const
{
    const QAbstractItemModel* model = view()->model();
    const int count = model ? model->columnCount(view()->rootIndex()) : 0;
    if (const QListView* shown = list())
        return shown->modelColumn() < count ? 1 : 0;
    return count;
}

int ExposedViewAccessible::numberOf(const QModelIndex& index) const
{
    // The rows under another folder than the one shown are not the view's.
    if (index.parent() != view()->rootIndex())
        return -1;
    // In a list the number is the row itself. A list has no title line, and its other columns are
    // not children.
    if (const QListView* shown = list())
        return index.column() == shown->modelColumn() ? index.row() : -1;
    // For example, row 2, column 1, with one title row, a width of 5 and row titles, gives (2 + 1)
    // × 5 + 1 + 1 = 17.
    return (index.row() + headerRows()) * width() + index.column() + rowHeaders();
}

QAccessibleInterface* ExposedViewAccessible::item(const QModelIndex& index, int number) const
{
    if (!index.isValid())
        return nullptr;
    // Watching the model starts with the first item asked for, and a model swapped into the view
    // is picked up here.
    followModel();
    // Inside a change of the rows the filing may lag behind them.
    if (m_moving)
        fileItems();
    // A filed item is reused while it still answers for the same index, so the reader keeps one id
    // per cell.
    if (ExposedItemAccessible* found = filedItem(number); found && found->index() == index)
        return found;
    // An item filed under the number stands for another row by now.
    if (m_items.contains(number))
        fileItems();
    // After refiling, the item that moved to this number may be the one asked for.
    if (ExposedItemAccessible* found = filedItem(number); found && found->index() == index)
        return found;
    // Otherwise a new interface is made for the index, then registered and filed under the number.
    ExposedItemAccessible* made = makeItem(index);
    m_items.insert(number, QAccessible::registerAccessibleInterface(made));
    return made;
}

ExposedItemAccessible* ExposedViewAccessible::filedItem(int number) const
{
    const auto known = m_items.constFind(number);
    return known == m_items.cend() ? nullptr
                                   : dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(*known));
}

QAccessibleInterface* ExposedViewAccessible::header(int kind, int section, int number) const
{
    followModel();
    if (const auto known = m_headerIds.constFind(number); known != m_headerIds.cend()) {
        auto* found = dynamic_cast<ExposedHeaderAccessible*>(QAccessible::accessibleInterface(*known));
        // A title filed under the number is reused only if it has the same kind and section and is
        // still valid. Otherwise it is deleted and a new one is made.
        if (found && int(found->kind()) == kind && found->section() == section && found->isValid())
            return found;
        QAccessible::deleteAccessibleInterface(*known);
        m_headerIds.remove(number);
    }
    auto* made = new ExposedHeaderAccessible(view(), HeaderKind(kind), section);
    m_headerIds.insert(number, QAccessible::registerAccessibleInterface(made));
    return made;
}

ExposedItemAccessible* ExposedViewAccessible::makeItem(const QModelIndex& index) const
{
    // A settable, editable item with a non-empty list of choices reads as a drop-down, and one
    // without choices as a text field. Every other item is read plainly.
    if (m_how->settable && (index.flags() & Qt::ItemIsEditable)) {
        if (m_how->choices && !m_how->choices(index).isEmpty())
            return new ExposedDropDownAccessible(view(), index, m_how);
        return new ExposedTextFieldAccessible(view(), index, m_how);
    }
    return new ExposedItemAccessible(view(), index, m_how);
}

void ExposedViewAccessible::followModel() const
{
    const QAbstractItemModel* model = view()->model();
    // Connections are made once per model: until the view's model changes, calls return here.
    if (m_followed == model)
        return;
    m_following = std::make_unique<QObject>(); // drops what followed the model before
    m_followed = model;
    // A change begun on the previous model will never end on this one, so the flag starts clear.
    m_moving = false;
    QObject* context = m_following.get();
    // During a change the filing may be stale, so item() refiles on each lookup. When the change
    // ends, one refile puts every item under its new number.
    const auto moving = [this] { m_moving = true; };
    const auto moved = [this] {
        m_moving = false;
        fileItems();
    };
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, context, moving);
    QObject::connect(model, &QAbstractItemModel::columnsAboutToBeInserted, context, moving);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, context, moving);
    QObject::connect(model, &QAbstractItemModel::columnsAboutToBeMoved, context, moving);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, context, moving);
    // A removal is told while the rows still exist, so every item named in the events still
    // answers for its row.
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, context,
                     [this](const QModelIndex& parent, int first, int last) {
                         m_moving = true;
                         tellGoing(Qt::Vertical, parent, first, last);
                     });
    QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, context,
                     [this](const QModelIndex& parent, int first, int last) {
                         m_moving = true;
                         tellGoing(Qt::Horizontal, parent, first, last);
                     });
    // A reset takes every filed item. tellGone limits how many of them are told one by one.
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, context, [this] {
        m_moving = true;
        QList<QAccessibleInterface*> going;
        going.reserve(m_items.size());
        for (QAccessible::Id id : std::as_const(m_items))
            going.append(QAccessible::accessibleInterface(id));
        tellGone(going);
    });
    // Every finished change ends with a refile. After a removal, that refile lets go of the items
    // whose rows went.
    for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::columnsInserted,
                               &QAbstractItemModel::rowsRemoved, &QAbstractItemModel::columnsRemoved})
        QObject::connect(model, changed, context, moved);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context, moved);
    QObject::connect(model, &QAbstractItemModel::columnsMoved, context, moved);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, context, moved);
    QObject::connect(model, &QAbstractItemModel::modelReset, context, moved);
}

void ExposedViewAccessible::fileItems() const
{
    // Each filed item goes under the number its index now has. An item whose row went, whose model
    // changed, or whose number is already taken is let go. For example, after row 3 of a list is
    // removed, the item of row 5, filed under 5, is refiled under 4.
    QHash<int, QAccessible::Id> filed;
    filed.reserve(m_items.size());
    for (QAccessible::Id id : std::as_const(m_items)) {
        const auto* found = dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(id));
        const int number = found && found->isValid() && found->index().model() == view()->model()
                               ? numberOf(found->index())
                               : -1;
        if (number >= 0 && !filed.contains(number))
            filed.insert(number, id);
        else
            letGo(id);
    }
    m_items.swap(filed);
    // Titles are kept while valid, even under a number that is no longer theirs, because header()
    // checks kind and section on reuse. Invalid ones are deleted at once.
    for (auto known = m_headerIds.begin(); known != m_headerIds.end();) {
        const auto* found = dynamic_cast<ExposedHeaderAccessible*>(QAccessible::accessibleInterface(*known));
        if (found && found->isValid()) {
            ++known;
            continue;
        }
        QAccessible::deleteAccessibleInterface(*known);
        known = m_headerIds.erase(known);
    }
}

void ExposedViewAccessible::tellGoing(Qt::Orientation orientation, const QModelIndex& parent, int first,
                                      int last) const
{
    // Only rows directly under the shown root are the view's, so removals elsewhere in the model
    // are not told.
    if (parent != view()->rootIndex())
        return;
    QList<QAccessibleInterface*> going;
    for (QAccessible::Id id : std::as_const(m_items)) {
        QAccessibleInterface* known = QAccessible::accessibleInterface(id);
        const auto* found = dynamic_cast<ExposedItemAccessible*>(known);
        // Items of another parent, and items already invalid, are passed over.
        if (!found || !found->isValid() || found->index().parent() != parent)
            continue;
        const int place = orientation == Qt::Vertical ? found->index().row() : found->index().column();
        if (place >= first && place <= last)
            going.append(known);
    }
    tellGone(going);
}

void ExposedViewAccessible::tellGone(const QList<QAccessibleInterface*>& going) const
{
    // Up to 32 going items are told one by one. Beyond that, only those among the items lately
    // told of are told. For example, removing 1,000 rows tells at most 16 items.
    if (going.size() <= kMostToldGone) {
        for (QAccessibleInterface* item : going)
            tellGone(item);
        return;
    }
    for (QAccessible::Id id : std::as_const(m_toldOf))
        if (QAccessibleInterface* item = QAccessible::accessibleInterface(id); item && going.contains(item))
            tellGone(item);
}

void ExposedViewAccessible::noteToldOf(const ExposedItemAccessible* item) const
{
    // The list is kept in order of telling: a repeated item moves to the end, and past 16 the
    // oldest drops off.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<ExposedItemAccessible*>(item));
    m_toldOf.removeOne(id);
    m_toldOf.append(id);
    if (m_toldOf.size() > kToldOfKept)
        m_toldOf.removeFirst();
}

void ExposedViewAccessible::tellGone(QAccessibleInterface* item) const
{
    // The bridge names only an item that still answers for its row.
    if (!item || !item->isValid())
        return;
    // A hide, then a destroy, both sent while the item still answers for its row.
    QAccessibleEvent hidden(item, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleEvent removed(item, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&removed);
}

void ExposedViewAccessible::letGo(QAccessible::Id id) const
{
    // Still the view's item (another model, another root): told now.
    tellGone(QAccessible::accessibleInterface(id));
    // The first id let go in a turn queues one deletion on m_turns, and later ids join it. Until
    // then the interface stays registered for the events just sent about it.
    if (m_letGo.isEmpty())
        QMetaObject::invokeMethod(&m_turns, [this] { deleteLetGo(); }, Qt::QueuedConnection);
    m_letGo.append(id);
}

void ExposedViewAccessible::deleteLetGo() const
{
    // The list is emptied before the loop, so the next id let go queues a new deletion. Each id
    // also leaves the lately-told list, so that list holds no deleted id.
    for (QAccessible::Id id : std::exchange(m_letGo, {})) {
        m_toldOf.removeOne(id);
        QAccessible::deleteAccessibleInterface(id);
    }
}

// Called with an interface an event has named. If it is an item of an exposed view, the view
// records it as lately told, so a later mass removal still tells of it.
void noteToldOf(QAccessibleInterface* told)
{
    const auto* item = dynamic_cast<const ExposedItemAccessible*>(told);
    if (!item || !item->isValid())
        return;
    // An item's parent is its view's interface. Any other parent keeps no record.
    if (const auto* view = dynamic_cast<const ExposedViewAccessible*>(item->parent()))
        view->noteToldOf(item);
}

} // namespace norvelle
