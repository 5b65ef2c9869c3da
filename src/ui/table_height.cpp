/*
 * Measures the heights a table asks for. tableHeightFor adds the header, both frame edges and,
 * when needed, a horizontal scroll bar to a given height of rows. leastTableHeight uses every row
 * when standsWhole finds an enclosing area that scrolls as a whole, and otherwise only the first
 * rows up to a count.
 */
#include "ui/table_height.h"

#include "ui/vertical_scroll.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace norvelle {

int tableHeightFor(const QTableView* table, int rowsHeight)
{
    // The max keeps the clamp's upper bound at or above its lower one, as std::clamp requires even
    // when the maximum is set below the minimum.
    const QHeaderView* header = table->horizontalHeader();
    // The header's height as the table gives it, within its own bounds.
    const int headerHeight = header->isHidden() ? 0
                                                : std::clamp(header->sizeHint().height(), header->minimumHeight(),
                                                             std::max(header->minimumHeight(), header->maximumHeight()));
    int height = headerHeight + 2 * table->frameWidth() + rowsHeight;
    // Columns longer than the viewport is wide bring a horizontal scroll bar, so its height is
    // counted too.
    if (header->length() > table->viewport()->width())
        height += table->horizontalScrollBar()->sizeHint().height();
    return height;
}

bool standsWhole(const QWidget* table)
{
    // The walk stops at the window. A plain scroll area decides "whole", while a VerticalScroll
    // that does not scroll as a whole is passed over and the search goes on upward.
    for (const QWidget* up = table->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(up);
        if (!area)
            continue;
        const auto* page = qobject_cast<const VerticalScroll*>(area);
        if (!page || page->scrollsAsAWhole())
            return true;
    }
    return false;
}

int leastTableHeight(const QTableView* table, int rows)
{
    const QHeaderView* rowsHeader = table->verticalHeader();
    if (standsWhole(table))
        return tableHeightFor(table, rowsHeader->length());
    int height = 0;
    // Only rows the header has are summed, so a table with 0 rows gets just its header and frame.
    for (int row = 0; row < std::min(rows, rowsHeader->count()); ++row)
        height += rowsHeader->sectionSize(row);
    return tableHeightFor(table, height);
}

} // namespace norvelle
