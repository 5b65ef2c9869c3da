/*
 * Lays out cards on a grid whose column count follows the widget's width, for a page that scrolls
 * around it. showCards, setMaxCellWidth and resizeEvent each end in place(), which works out the
 * shape for the current width and sets every card's geometry. heightForWidth and sizeHint work the
 * grid's height out from the same shape so that layouts can size it.
 */
#include "screens/tables/table_grid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace norvelle {

TableGrid::TableGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the enclosing layout ask heightForWidth for the height at a given
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TableGrid::showCards(const QStringList& keys, const KeyedRows::Make& make, const KeyedRows::Update& update)
{
    m_cards.show(keys, make, update);
    place();
    updateGeometry();
}

void TableGrid::setMaxCellWidth(int width)
{
    if (width == m_maxCellWidth)
        return;
    m_maxCellWidth = width;
    place();
    updateGeometry();
}

TableGrid::Shape TableGrid::shapeFor(int width) const
{
    // A zero or negative width is taken as 1, so shapeFor still gives at least one column and a
    // cell one pixel wide.
    width = std::max(width, 1);
    // The fewest columns whose cells are no wider than the most allowed.
    const int columns = std::max(1, int(std::ceil(double(width + spacing) / (m_maxCellWidth + spacing))));
    // The width left after the gaps is shared equally. At width 600 with the default maximum of
    // 200, ceil(614 / 214) gives 3 columns, (600 - 28) / 3 gives cells 190 wide, and lround(190 /
    // 1.05) gives 181 high.
    const int cellWidth = std::max(1, (width - spacing * (columns - 1)) / columns);
    return {columns, cellWidth, int(std::lround(cellWidth / aspect))};
}

int TableGrid::heightForWidth(int width) const
{
    if (m_cards.count() == 0)
        return 0;
    const Shape shape = shapeFor(width);
    // Ceiling division: for example, 7 cards in 3 columns need 3 rows.
    const int rows = (m_cards.count() + shape.columns - 1) / shape.columns;
    return rows * shape.cellHeight + (rows - 1) * spacing;
}

QSize TableGrid::sizeHint() const
{
    // Asks for room for three cells at the widest allowed, with two gaps between them.
    const int width = m_maxCellWidth * 3 + spacing * 2;
    return {width, heightForWidth(width)};
}

void TableGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TableGrid::place()
{
    const Shape shape = shapeFor(width());
    m_columns = shape.columns;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_cards.count(); ++i) {
        const int column = i % shape.columns;
        const int row = i / shape.columns;
        const int offset = column * (shape.cellWidth + spacing);
        // In right-to-left layouts the columns are mirrored, so column 0 sits against the right
        // edge.
        const int x = rightToLeft ? width() - offset - shape.cellWidth : offset;
        m_cards.row(i)->setGeometry(x, row * (shape.cellHeight + spacing), shape.cellWidth, shape.cellHeight);
    }
    // The minimum height keeps the scrolling page from squeezing the grid below its rows; it is
    // set only when it differs from the current one.
    const int height = heightForWidth(width());
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

} // namespace norvelle
