/*
 * Measures an item's display text in the item's own font and compares it with the cell's width
 * less the style's margins. When the text does not fit, the whole text is shown as a tooltip tied
 * to the cell; otherwise any tooltip is hidden.
 */
#include "ui/elided_item_tip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace norvelle {

bool showElidedItemTip(QAbstractItemView* view, QHelpEvent* event)
{
    const QModelIndex index = view->indexAt(event->pos());
    // An invalid index, or an item with its own tooltip, returns false, so the view handles the
    // event itself.
    if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
        return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    const QRect cell = view->visualRect(index);
    const QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>() : view->font();
    // The room a cell's text has: its width less the style's margins on both sides.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // Returns true after hiding, so the view shows no tip of its own for a text that fits.
    if (QFontMetrics(font).horizontalAdvance(text) <= cell.width() - margins) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport(), cell);
    return true;
}

} // namespace norvelle
