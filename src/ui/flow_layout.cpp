/*
 * Implements a wrapping QLayout that keeps its items in a list and deletes them when it is
 * destroyed. arrange does both the measuring for heightForWidth and the placing for setGeometry,
 * so the height reported always comes from the same line breaks that are placed. sizeHint asks for
 * everything on one line, while minimumSize asks only for the largest item's minimum. Gaps use the
 * given spacing, then the style's layout metric, then the layout's own spacing.
 */
#include "ui/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace norvelle {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Expands in no direction, so it takes no more room than its hints ask for.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // A zero-height rectangle with place false only measures: nothing moves.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything: the width it would like, with its tallest item.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // A gap goes before every item but the first. For example, widths 50, 60 and 70 with gap 6
        // give 192 before the margins.
        width += item->sizeHint().width() + (shown++ ? gap(true) : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap(bool horizontal) const
{
    // A negative spacing means none was given.
    const int given = horizontal ? m_horizontalSpacing : m_verticalSpacing;
    if (given >= 0)
        return given;
    const QWidget* parent = parentWidget();
    if (!parent)
        return spacing() >= 0 ? spacing() : 0;
    const int fromStyle = parent->style()->pixelMetric(
        horizontal ? QStyle::PM_LayoutHorizontalSpacing : QStyle::PM_LayoutVerticalSpacing, nullptr, parent);
    // The style may return a negative metric, meaning it has no single value, and then the
    // layout's spacing is used, or 0.
    return fromStyle >= 0 ? fromStyle : std::max(spacing(), 0);
}

namespace {

bool flowItemGrowsTaller(const QLayoutItem* item)
{
    const QWidget* widget = item->widget();
    // Preferred, Minimum and Expanding policies carry GrowFlag, while Fixed and Maximum do not.
    return widget && (widget->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag);
}

// The width a widget would like; one that ignores its hint in box layouts
// (a label that cuts its text) still asks for its text here.
int flowItemPreferredWidth(const QLayoutItem* item)
{
    const QWidget* widget = item->widget();
    if (!widget || widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
        return item->sizeHint().width();
    // The widget's own hint is kept within its minimum and maximum widths.
    return std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
}

} // namespace

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Used at the end of placing to mirror each line in right-to-left windows.
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    const int horizontalGap = gap(true);
    const int verticalGap = gap(false);

    // Items of the line being filled, with their widths, placed once the
    // line is complete so that each is centred on the line's height.
    struct Placed {
        QLayoutItem* item;
        int x;
        int width;
        int height;
        bool grows;
    };
    QList<Placed> line;
    int x = 0;
    int y = area.y();
    int lineHeight = 0;
    const auto closeLine = [&] {
        if (place) {
            for (const Placed& placed : line) {
                // What may grow takes the line's height (cards of a row stand
                // even); the rest is centred on it.
                const int height =
                    placed.grows ? std::min(lineHeight, placed.item->maximumSize().height()) : placed.height;
                const QRect logical(area.x() + placed.x, y + (lineHeight - height) / 2, placed.width, height);
                // visualRect mirrors the rectangle within the area when the direction is right to
                // left, so lines then fill from the right.
                placed.item->setGeometry(QStyle::visualRect(direction, area, logical));
            }
        }
        line.clear();
        // The gap is added after every line, including the last; the total height takes it off
        // again.
        y += lineHeight + verticalGap;
        x = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Capped at the line's width but never below the item's minimum. With preferred 500, a
        // line of 300 and minimum 200 this gives 300; with minimum 350 it gives 350, which
        // overflows.
        const int width = std::max(std::min(flowItemPreferredWidth(item), area.width()), item->minimumSize().width());
        // The first item of a line never wraps, so an item too wide for the line still gets a line
        // to itself.
        if (!line.isEmpty() && x + horizontalGap + width > area.width())
            closeLine();
        if (!line.isEmpty())
            x += horizontalGap;
        // Height is asked at the width actually given, so a wrapping label grows taller when it is
        // narrowed.
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        line.append({item, x, width, height, flowItemGrowsTaller(item)});
        x += width;
        lineHeight = std::max(lineHeight, height);
    }
    if (!line.isEmpty())
        closeLine();
    // Lines of 30 and 40 with gap 8 leave y at 86 from the top, so 78 is used. With no items used
    // is negative and counts as 0.
    const int used = y - verticalGap - area.y();
    return std::max(used, 0) + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace norvelle
