#include "screens/restaurant/common/rs_table.h"

#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_format.h"
#include "ui/accessibility/item_accessibility.h"
#include "ui/accessibility/row_naming.h"
#include "ui/app_theme.h"
#include "ui/code_cells.h"
#include "ui/elided_item_tip.h"
#include "ui/table_height.h"
#include "ui/table_tab_order.h"
#include "ui/yielding_columns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>

namespace norvelle {

namespace {

// A table that asks to be as tall as its rows and scrolls within itself
// when it is given less, keeping its first row at the least (or all its
// rows, standing whole in an area that scrolls as a whole). Its columns
// are as wide as their texts, but for the yielding ones, which give way
// when that is wider than the table.
class RsRowsTable : public RowsTallTable<QTableWidget> {
public:
    RsRowsTable(int rows, int columns, QList<int> yielding)
        : RowsTallTable<QTableWidget>(rows, columns), m_yielding(std::move(yielding))
    {
    }

    void fitColumns()
    {
        QHeaderView* header = horizontalHeader();
        const int columns = columnCount();
        std::vector<int> natural(size_t(columns), 0);
        for (int column = 0; column < columns; ++column)
            natural[size_t(column)] = std::max(header->sectionSizeHint(column), sizeHintForColumn(column));
        const std::vector<int> width = yieldingColumnWidths(this, natural, m_yielding, viewport()->width());
        m_fitting = true;
        for (int column = 0; column < columns; ++column)
            header->resizeSection(column, width[size_t(column)]);
        m_fitting = false;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        if (!m_fitting)
            fitColumns();
        // Scrolling sideways now, or no longer: room for the scroll bar, or not.
        updateGeometry();
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && showElidedItemTip(this, static_cast<QHelpEvent*>(event)))
            return true;
        return QTableWidget::viewportEvent(event);
    }

private:
    QList<int> m_yielding;
    bool m_fitting = false;
};

} // namespace

QWidget* rsTable(const QStringList& headers, const std::vector<std::vector<RsCell>>& rows,
                 std::optional<int> pointSize, const QList<int>& yielding, int nameColumn)
{
    if (rows.empty())
        return rsEmpty(kRsNoData);
    auto* table = new RsRowsTable(int(rows.size()), int(headers.size()), yielding);
    table->setProperty(ThemeProperty::role, ThemeRole::tableView);
    table->setHorizontalHeaderLabels(headers);
    drawCodesLeftToRight(table);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A screen reader reads the rows cell by cell, the buttons of a row
    // (the widgets of its cells) included.
    exposeItems(table, ItemAccessibility{});
    // Set on each cell: the theme's style sheet sets the table's own font.
    QFont font = table->font();
    if (pointSize)
        font.setPointSize(*pointSize);
    QFont boldFont = font;
    boldFont.setBold(true);
    for (int r = 0; r < int(rows.size()); ++r) {
        const std::vector<RsCell>& row = rows[size_t(r)];
        for (int c = 0; c < int(row.size()) && c < int(headers.size()); ++c) {
            const RsCell& cell = row[size_t(c)];
            if (cell.widget) {
                const QString rowName = size_t(nameColumn) < row.size() ? row[size_t(nameColumn)].text : QString();
                nameButtonsForRow(cell.widget, rowName);
                table->setCellWidget(r, c, cell.widget);
                continue;
            }
            // Amounts, days and codes read left to right: a minus stays in front.
            auto* item = new QTableWidgetItem(rsLeftToRight(cell.text));
            item->setData(Qt::ForegroundRole, LiveTableModelBase::toneColour(cell.tone));
            if (cell.bold || pointSize)
                item->setFont(cell.bold ? boldFont : font);
            table->setItem(r, c, item);
        }
    }
    // Tab goes through the rows' buttons and on past the table.
    tabThroughCells(table);
    table->resizeRowsToContents();
    table->fitColumns();
    return table;
}

} // namespace norvelle
