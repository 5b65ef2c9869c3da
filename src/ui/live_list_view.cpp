#include "ui/live_list_view.h"

#include "ui/accessibility/item_accessibility.h"
#include "ui/accessibility/row_naming.h"
#include "ui/app_theme.h"
#include "ui/code_cells.h"
#include "ui/column_widths.h"
#include "ui/elided_item_tip.h"
#include "ui/eliding_header.h"
#include "ui/live_table_model.h"
#include "ui/state_view.h"
#include "ui/table_height.h"
#include "ui/table_tab_order.h"
#include "ui/yielding_columns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace norvelle {

namespace {

// Rows made ready on either side of those on screen, so that a short scroll
// finds them there.
constexpr int kRowsAhead = 10;

} // namespace

LiveListView::LiveListView(LiveTableModelBase* model, const QString& emptyText, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_table(new RowsTallTable<QTableView>),
      // Follows the rows before anything here asks it for a width.
      m_widths(new ColumnWidths(model, [this](int column) { return columnFont(column); }, this))
{
    m_table->setProperty(ThemeProperty::role, ThemeRole::tableView);
    m_table->setHorizontalHeader(new ElidingHeader);
    // Codes, amounts and days read left to right and keep their ends when cut.
    drawCodesLeftToRight(m_table);
    m_table->setModel(model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every column's width is set here, from every row's text: the
    // toolkit's own fitting measures a hundred rows at the most.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // A screen reader reads the rows cell by cell, the buttons of a row included.
    exposeItems(m_table, ItemAccessibility{.viewRole = QAccessible::Table,
                                           .itemRole = QAccessible::Cell,
                                           .press = {},
                                           .widget = [this](const QModelIndex& index) {
                                               return cellWidget(index.row(), index.column());
                                           }});
    // Tab goes through the buttons of the rows in view and on past the table.
    tabThroughCells(m_table, [this](const QModelIndex& index) { return cellWidget(index.row(), index.column()); });
    m_state = new StateView(m_table, emptyText);
    // The rows that come on screen are known when they are about to be
    // painted; the columns are fitted to the width the rows have.
    m_table->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    connect(model, &LiveTableModelBase::stateChanged, this, &LiveListView::refresh);
    // Rows shown afresh come without widgets; rows that stay keep theirs,
    // and only the rows put in lack them.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_placed.assign(size_t(m_model->rowCount()), false);
        rowsChanged();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_placed.insert(m_placed.begin() + qMin(qsizetype(first), qsizetype(m_placed.size())), size_t(last - first + 1),
                        false);
        rowsChanged();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        const qsizetype from = qMin(qsizetype(first), qsizetype(m_placed.size()));
        m_placed.erase(m_placed.begin() + from, m_placed.begin() + qMin(qsizetype(last) + 1, qsizetype(m_placed.size())));
        rowsChanged();
    });
    // Texts that read something besides their row (a category's name) change with it.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        rowsChanged();
        QMetaObject::invokeMethod(this, &LiveListView::fitColumns, Qt::QueuedConnection);
    });
    m_placed.assign(size_t(m_model->rowCount()), false);
    refresh();
}

void LiveListView::setYieldingColumns(QList<int> columns)
{
    m_yielding = std::move(columns);
    fitColumns();
}

void LiveListView::setCellWidgets(int column, std::function<QWidget*(int row)> make)
{
    m_cellWidgets.emplace_back(column, std::move(make));
    // Rows made before lack the new column's widget: make them again.
    m_placed.assign(size_t(m_model->rowCount()), false);
    rowsChanged();
    fitRowHeight();
    fitColumns();
    m_table->viewport()->update();
}

void LiveListView::setRowNameColumns(QList<int> columns)
{
    m_rowNameColumns = std::move(columns);
    for (int row = 0; row < int(m_placed.size()); ++row)
        if (m_placed[size_t(row)])
            for (const auto& [widgetColumn, make] : m_cellWidgets)
                nameRowButtons(row, m_table->indexWidget(m_model->index(row, widgetColumn)));
}

QWidget* LiveListView::cellWidget(int row, int column)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    placeRow(row);
    return m_table->indexWidget(m_model->index(row, column));
}

void LiveListView::refresh()
{
    switch (m_model->state()) {
    case LiveTableModelBase::State::Loading:
        m_state->showLoading();
        break;
    case LiveTableModelBase::State::Error:
        m_state->showError(m_model->error());
        break;
    case LiveTableModelBase::State::Ready:
        if (m_model->rowCount() == 0) {
            m_state->showEmpty();
        } else {
            fitRowHeight();
            fitColumns();
            m_state->showContent();
        }
        break;
    }
    // As tall as its rows now.
    m_table->updateGeometry();
}

bool LiveListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize) {
        // The room for the columns, less the scroll bar when it shows.
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            fitColumns();
    }
    // Made before the rows are painted, the widgets are painted with them.
    if (watched == m_table->viewport() && event->type() == QEvent::Paint)
        placeCellWidgets(static_cast<QPaintEvent*>(event)->rect());
    // A text cut short is read whole in its tooltip.
    if (watched == m_table->viewport() && event->type() == QEvent::ToolTip &&
        showElidedItemTip(m_table, static_cast<QHelpEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void LiveListView::placeCellWidgets(const QRect& area)
{
    const int rows = m_model->rowCount();
    if (m_cellWidgets.empty() || rows == 0 || area.isEmpty())
        return;
    int first = m_table->rowAt(area.top());
    int last = m_table->rowAt(area.bottom());
    first = first < 0 ? 0 : first;
    last = last < 0 ? rows - 1 : last;
    for (int row = qMax(0, first - kRowsAhead); row <= qMin(rows - 1, last + kRowsAhead); ++row)
        placeRow(row);
}

void LiveListView::placeRow(int row)
{
    if (m_cellWidgets.empty() || size_t(row) >= m_placed.size() || m_placed[size_t(row)])
        return;
    m_placed[size_t(row)] = true;
    for (const auto& [column, make] : m_cellWidgets) {
        QWidget* made = make(row);
        nameRowButtons(row, made);
        m_table->setIndexWidget(m_model->index(row, column), made);
    }
}

void LiveListView::nameRowButtons(int row, QWidget* cell)
{
    QStringList texts;
    for (int column = 0; column < m_model->columnCount(); ++column)
        texts.append(m_model->index(row, column).data(Qt::DisplayRole).toString());
    nameButtonsForRow(cell, rowNameOf(texts, m_rowNameColumns));
}

void LiveListView::fitRowHeight()
{
    // One height for every row, so that nothing needs measuring per row.
    if (m_model->rowCount() == 0)
        return;
    // The tallest text of the first row (the table hides this call, its base does not).
    int height = static_cast<QAbstractItemView*>(m_table)->sizeHintForRow(0);
    for (const auto& [column, make] : m_cellWidgets) {
        // A row may have no widget in a column (make gives null for it).
        if (const std::unique_ptr<QWidget> sample(make(0)); sample)
            height = qMax(height, sample->sizeHint().height());
    }
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

void LiveListView::rowsChanged()
{
    m_natural.clear();
}

int LiveListView::naturalWidth(int column) const
{
    int width = m_table->horizontalHeader()->sectionSizeHint(column);
    const bool widgets = std::any_of(m_cellWidgets.begin(), m_cellWidgets.end(),
                                     [column](const auto& cells) { return cells.first == column; });
    // A column of widgets (a row's buttons) has no texts to measure.
    if (const int row = widgets ? -1 : m_widths->widestRow(column); row >= 0)
        width = std::max(width, static_cast<QAbstractItemView*>(m_table)->sizeHintForIndex(m_model->index(row, column)).width());
    for (const auto& [widgetColumn, make] : m_cellWidgets) {
        // Cell widgets are made only as their rows come on screen: measure one.
        if (widgetColumn == column && m_model->rowCount() > 0)
            if (const std::unique_ptr<QWidget> sample(make(0)); sample) {
                sample->ensurePolished(); // in the theme's sizes, as it will be shown
                width = std::max(width, sample->sizeHint().width());
            }
    }
    // Stretched to fill the room that is left, the last column keeps at
    // least the header's default size even when nothing is left.
    QHeaderView* header = m_table->horizontalHeader();
    if (header->stretchLastSection() && column == m_model->columnCount() - 1)
        width = std::max(width, header->defaultSectionSize());
    return width;
}

QFont LiveListView::columnFont(int column) const
{
    // As the view resolves it; every row of a column has the same.
    return m_model->rowCount() > 0
               ? m_model->index(0, column).data(Qt::FontRole).value<QFont>().resolve(m_table->font())
               : m_table->font();
}

void LiveListView::fitColumns()
{
    if (m_fittingColumns)
        return;
    m_fittingColumns = true;
    const int columns = m_model->columnCount();
    if (int(m_natural.size()) != columns) {
        m_natural.assign(size_t(columns), 0);
        for (int column = 0; column < columns; ++column)
            m_natural[size_t(column)] = naturalWidth(column);
    }
    const std::vector<int> width =
        yieldingColumnWidths(m_table, m_natural, m_yielding, m_table->viewport()->width());
    QHeaderView* header = m_table->horizontalHeader();
    for (int column = 0; column < columns; ++column)
        if (header->sectionSize(column) != width[size_t(column)])
            header->resizeSection(column, width[size_t(column)]);
    m_fittingColumns = false;
    // Scrolling sideways now, or no longer: room for the scroll bar, or not.
    m_table->updateGeometry();
}

} // namespace norvelle
