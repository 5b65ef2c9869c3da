/*
 * Lays the cards out in a grid whose column count and card shape depend on the available width:
 * one column below 600, two below 1000, three from there on. Every card gets the same size,
 * computed from the inner width, so the grid's height follows from the width alone. Items are
 * placed row by row and are mirrored for right-to-left parents.
 */
#include "screens/home/menu_grid_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace norvelle {

namespace {

constexpr int kSpacing = 16;

} // namespace

MenuGridShape menuGridShape(int width)
{
    if (width < 600)
        return {1, 2.4};
    if (width < 1000)
        return {2, 1.3};
    return {3, 1.3};
}

MenuGridLayout::MenuGridLayout(QWidget* parent) : QLayout(parent)
{
    setSpacing(kSpacing);
    setContentsMargins(0, 0, 0, 0);
}

MenuGridLayout::~MenuGridLayout()
{
    // The layout owns its items; takeAt returns null past the end, which stops this loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void MenuGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int MenuGridLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* MenuGridLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* MenuGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize MenuGridLayout::cardSize(int innerWidth, const MenuGridShape& shape) const
{
    // For an inner width of 800 there are two columns, so (800 − 16) / 2 = 392 wide and 392 / 1.3
    // ≈ 302 tall. The max keeps widths narrower than the spacing at zero.
    const int width = std::max(0, (innerWidth - (shape.columns - 1) * spacing()) / shape.columns);
    return {width, int(std::lround(width / shape.aspect))};
}

int MenuGridLayout::gridHeight(int innerWidth) const
{
    const MenuGridShape shape = menuGridShape(innerWidth);
    // Rounds up, so 5 cards in 3 columns take 2 rows; with no cards the height is 0.
    const int rows = (count() + shape.columns - 1) / shape.columns;
    if (rows == 0)
        return 0;
    return rows * cardSize(innerWidth, shape).height() + (rows - 1) * spacing();
}

int MenuGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return gridHeight(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize MenuGridLayout::sizeHint() const
{
    constexpr int hintWidth = 960;
    return {hintWidth, heightForWidth(hintWidth)};
}

QSize MenuGridLayout::minimumSize() const
{
    // Any width will do: the cards narrow with it.
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

void MenuGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const MenuGridShape shape = menuGridShape(inner.width());
    const QSize card = cardSize(inner.width(), shape);
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    for (int i = 0; i < m_items.size(); ++i) {
        const int row = i / shape.columns;
        const int column = i % shape.columns;
        const QRect logical(inner.x() + column * (card.width() + spacing()), inner.y() + row * (card.height() + spacing()),
                            card.width(), card.height());
        // visualRect mirrors each rectangle within the inner area, so in a right-to-left parent
        // the first card sits at the right.
        m_items[i]->setGeometry(QStyle::visualRect(direction, inner, logical));
    }
}

} // namespace norvelle
