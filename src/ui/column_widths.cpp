#include "ui/column_widths.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace norvelle {

namespace {

// The rows a column keeps after measuring all of them: enough that the
// widest going, or growing narrower, seldom leaves none.
constexpr int kKept = 16;
// The most a column keeps as wider rows come in; past it the narrowest goes
// and the floor rises to its width.
constexpr size_t kMostKept = 64;
// Past this many rows changed at once, measuring all of them costs no more
// than measuring each.
constexpr int kMostMeasuredApart = 256;

bool widerFirst(const MeasuredRow& a, const MeasuredRow& b)
{
    return a.width != b.width ? a.width > b.width : a.row < b.row;
}

} // namespace

ColumnWidths::ColumnWidths(const QAbstractItemModel* model, FontOf fontOf, QObject* parent)
    : QObject(parent), m_model(model), m_fontOf(std::move(fontOf))
{
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    rowsInserted(first, last);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    rowsRemoved(first, last);
            });
    connect(model, &QAbstractItemModel::dataChanged, this, &ColumnWidths::textsChanged);
    // Anything else may have put any row anywhere.
    const auto moved = [this] { forgetAll(); };
    connect(model, &QAbstractItemModel::modelReset, this, moved);
    connect(model, &QAbstractItemModel::layoutChanged, this, moved);
    connect(model, &QAbstractItemModel::rowsMoved, this, moved);
    connect(model, &QAbstractItemModel::columnsInserted, this, moved);
    connect(model, &QAbstractItemModel::columnsRemoved, this, moved);
    connect(model, &QAbstractItemModel::columnsMoved, this, moved);
}

int ColumnWidths::widestRow(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return -1;
    if (size_t(column) >= m_columns.size())
        m_columns.resize(size_t(m_model->columnCount()));
    // Without rows the font of the column's texts is not known yet.
    if (m_model->rowCount() == 0)
        return -1;
    if (!m_columns[size_t(column)].known)
        measureAll(column);
    const Column& measured = m_columns[size_t(column)];
    return measured.kept.empty() ? -1 : measured.kept.front().row;
}

void ColumnWidths::measureAll(int index)
{
    Column& column = m_columns[size_t(index)];
    const QFont font = m_fontOf(index);
    column.metrics.emplace(font);
    column.kept = widestRows(*m_model, index, font, kKept);
    // With every row kept, no other row is there to be wider.
    column.floor = int(column.kept.size()) < m_model->rowCount() ? column.kept.back().width : 0;
    column.known = true;
}

void ColumnWidths::consider(Column& column, int index, int row)
{
    const MeasuredRow measured{
        column.metrics->horizontalAdvance(m_model->index(row, index).data(Qt::DisplayRole).toString()), row};
    if (measured.width <= column.floor)
        return;
    column.kept.insert(std::upper_bound(column.kept.begin(), column.kept.end(), measured, widerFirst), measured);
    if (column.kept.size() > kMostKept) {
        column.floor = column.kept.back().width;
        column.kept.pop_back();
    }
}

void ColumnWidths::forget(Column& column, int row)
{
    std::erase_if(column.kept, [row](const MeasuredRow& kept) { return kept.row == row; });
}

void ColumnWidths::shiftRows(int from, int by)
{
    for (Column& column : m_columns)
        for (MeasuredRow& kept : column.kept)
            if (kept.row >= from)
                kept.row += by;
}

void ColumnWidths::rowsInserted(int first, int last)
{
    const int count = last - first + 1;
    shiftRows(first, count);
    for (size_t index = 0; index < m_columns.size(); ++index) {
        Column& column = m_columns[index];
        if (!column.known)
            continue;
        if (count > kMostMeasuredApart) {
            column.known = false;
            continue;
        }
        for (int row = first; row <= last; ++row)
            consider(column, int(index), row);
    }
}

void ColumnWidths::rowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    for (Column& column : m_columns) {
        std::erase_if(column.kept, [&](const MeasuredRow& kept) { return kept.row >= first && kept.row <= last; });
        // The rows left are no wider than the floor, but which is the widest
        // of them is not known.
        if (column.known && column.kept.empty() && m_model->rowCount() > 0)
            column.known = false;
    }
    shiftRows(last + 1, -count);
}

void ColumnWidths::textsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::FontRole))
        return;
    if (topLeft.parent().isValid())
        return;
    const int firstColumn = std::max(topLeft.column(), 0);
    const int lastColumn = std::min(bottomRight.column(), int(m_columns.size()) - 1);
    const bool many = bottomRight.row() - topLeft.row() + 1 > kMostMeasuredApart;
    for (int index = firstColumn; index <= lastColumn; ++index) {
        Column& column = m_columns[size_t(index)];
        if (!column.known)
            continue;
        if (many) {
            column.known = false;
            continue;
        }
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            forget(column, row);
            consider(column, index, row);
        }
        if (column.kept.empty() && m_model->rowCount() > 0)
            column.known = false;
    }
}

void ColumnWidths::forgetAll()
{
    m_columns.assign(size_t(std::max(m_model->columnCount(), 0)), Column{});
}

} // namespace norvelle
