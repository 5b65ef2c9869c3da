/*
 * Lays items out in equal-width columns whose count follows from the width, with each row as tall
 * as its tallest item. arrange both measures and places: heightForWidth and sizeHint call it only
 * to measure, and setGeometry calls it to place. Empty items are skipped by both. The layout owns
 * what addItem is given and deletes it on destruction. Adding or taking an item invalidates the
 * layout so its widget is laid out again.
 */
#include "ui/tile_grid_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace norvelle {

// A minimum width below 1 becomes 1, which keeps columnsFor's divisor above zero for any spacing
// of 0 or more.
TileGridLayout::TileGridLayout(QWidget* parent, int tileMinimumWidth, int spacing)
    : QLayout(parent), m_tileMinimumWidth(std::max(1, tileMinimumWidth)), m_spacing(spacing)
{
}

TileGridLayout::~TileGridLayout()
{
    // takeAt removes each item it hands back, so the loop ends once the list is empty.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TileGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int TileGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* TileGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* TileGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

Qt::Orientations TileGridLayout::expandingDirections() const
{
    // Only width is taken greedily; height follows from it through heightForWidth.
    return Qt::Horizontal;
}

int TileGridLayout::columnsFor(int width) const
{
    // Adding one spacing to the width accounts for n tiles having only n-1 gaps. For example,
    // width 500, tile 150 and spacing 10 give 510/160 = 3 columns. Width 100 gives 0, which is
    // raised to 1.
    return std::max(1, (width + m_spacing) / (m_tileMinimumWidth + m_spacing));
}

int TileGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TileGridLayout::minimumSize() const
{
    // One column: the widest minimum of a tile.
    int width = 0;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

QSize TileGridLayout::sizeHint() const
{
    // Every tile on one row at its least width.
    int shown = 0;
    for (const QLayoutItem* item : m_items)
        shown += item->isEmpty() ? 0 : 1;
    const QMargins margins = contentsMargins();
    // The width is n tiles plus n-1 gaps; 3 tiles of 150 with spacing 10 give 480. With no tiles
    // shown, the max keeps it at 0 rather than -10.
    const int width = std::max(0, shown * (m_tileMinimumWidth + m_spacing) - m_spacing) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

void TileGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TileGridLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    const int columns = columnsFor(area.width());
    // For a 500 area in 3 columns, (500-20)/3 = 160. Any remainder from the division is left empty
    // at the end.
    const int tileWidth = std::max(1, (area.width() - (columns - 1) * m_spacing) / columns);
    int y = area.y();
    for (int first = 0; first < shown.size(); first += columns) {
        const int last = std::min<int>(int(shown.size()), first + columns);
        int rowHeight = 0;
        for (int i = first; i < last; ++i) {
            const QLayoutItem* item = shown.at(i);
            // Items whose height depends on width are measured at the tile width they will
            // actually get.
            rowHeight = std::max(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(tileWidth)
                                                                      : item->sizeHint().height());
        }
        if (place) {
            for (int i = first; i < last; ++i) {
                const int column = i - first;
                const QRect logical(area.x() + column * (tileWidth + m_spacing), y, tileWidth, rowHeight);
                // visualRect mirrors the logical rectangle within the area for right-to-left, so
                // the first tile stands at the right.
                shown.at(i)->setGeometry(QStyle::visualRect(direction, area, logical));
            }
        }
        y += rowHeight + m_spacing;
    }
    // The spacing added after the last row is taken back. With nothing shown, the height is just
    // the margins.
    const int used = shown.isEmpty() ? 0 : y - m_spacing - area.y();
    return used + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace norvelle
