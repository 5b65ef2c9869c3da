#include "ui/accessibility/exposed_view_accessible.h"

#include "ui/accessibility/exposed_field_accessible.h"
#include "ui/accessibility/exposed_header_accessible.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>

namespace norvelle {

namespace {

using HeaderKind = ExposedHeaderAccessible::Kind;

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
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface* table() const override
    {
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
    for (QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    for (QAccessible::Id id : std::as_const(m_headerIds))
        QAccessible::deleteAccessibleInterface(id);
    if (m_missing)
        QAccessible::deleteAccessibleInterface(m_missing);
}

int ExposedViewAccessible::childCount() const
{
    return columns() == 0 ? 0 : (rowCount() + headerRows()) * width();
}

QAccessibleInterface* ExposedViewAccessible::child(int number) const
{
    const int across = width();
    if (across == 0 || number < 0 || number >= childCount())
        return nullptr;
    const int line = number / across;
    const int place = number % across;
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
        if (!found->isValid() || found->index().model() != view()->model())
            return -1;
        return numberOf(found->index());
    }
    const auto* heading = dynamic_cast<const ExposedHeaderAccessible*>(child);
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
    if (QHeaderView* titles = titled() ? columnTitlesOf(view()) : nullptr) {
        const QPoint at = titles->viewport()->mapFromGlobal(QPoint(x, y));
        if (titles->isVisible() && titles->viewport()->rect().contains(at)) {
            const int column = titles->logicalIndexAt(at);
            return column < 0 ? nullptr : columnHeader(column);
        }
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(numberOf(index)) : nullptr;
}

QAccessibleInterface* ExposedViewAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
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
    const QModelIndex index = row >= 0 && column >= 0 && view()->model()
                                  ? view()->model()->index(row, column, view()->rootIndex())
                                  : QModelIndex();
    if (index.isValid())
        if (QAccessibleInterface* cell = child(numberOf(index)))
            return cell;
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
    if (QItemSelectionModel* selection = view()->selectionModel())
        for (const QModelIndex& index : selection->selectedIndexes())
            if (QAccessibleInterface* cell = child(numberOf(index)))
                cells << cell;
    return cells;
}

QString ExposedViewAccessible::columnDescription(int column) const
{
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
    return titled() && column >= 0 && column < columns() ? child(column + rowHeaders()) : nullptr;
}

QAccessibleInterface* ExposedViewAccessible::item(const QModelIndex& index) const
{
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
    return titled() && qobject_cast<const QTableView*>(view()) ? 1 : 0;
}

const QListView* ExposedViewAccessible::list() const
{
    return titled() ? nullptr : qobject_cast<const QListView*>(view());
}

int ExposedViewAccessible::shownColumn(int place) const
{
    const QListView* shown = list();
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
    if (const QListView* shown = list())
        return index.column() == shown->modelColumn() ? index.row() : -1;
    return (index.row() + headerRows()) * width() + index.column() + rowHeaders();
}

QAccessibleInterface* ExposedViewAccessible::item(const QModelIndex& index, int number) const
{
    if (!index.isValid())
        return nullptr;
    followModel();
    // An item stands for its place only while the model keeps it there.
    if (const auto known = m_items.constFind(number); known != m_items.cend()) {
        auto* found = dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(*known));
        if (found && found->index() == index)
            return found;
        QAccessible::deleteAccessibleInterface(*known);
        m_items.remove(number);
    }
    ExposedItemAccessible* made = makeItem(index);
    m_items.insert(number, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface* ExposedViewAccessible::header(int kind, int section, int number) const
{
    followModel();
    if (const auto known = m_headerIds.constFind(number); known != m_headerIds.cend()) {
        auto* found = dynamic_cast<ExposedHeaderAccessible*>(QAccessible::accessibleInterface(*known));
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
    if (m_followed == model)
        return;
    m_following = std::make_unique<QObject>(); // drops what followed the model before
    m_followed = model;
    const auto dropGone = [this] { dropGoneItems(); };
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_following.get(), dropGone);
    QObject::connect(model, &QAbstractItemModel::columnsRemoved, m_following.get(), dropGone);
    QObject::connect(model, &QAbstractItemModel::modelReset, m_following.get(), dropGone);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, m_following.get(), dropGone);
}

void ExposedViewAccessible::dropGoneItems() const
{
    for (auto known = m_items.begin(); known != m_items.end();) {
        const auto* found = dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(*known));
        if (found && found->index().isValid()) {
            ++known;
            continue;
        }
        QAccessible::deleteAccessibleInterface(*known);
        known = m_items.erase(known);
    }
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

} // namespace norvelle
