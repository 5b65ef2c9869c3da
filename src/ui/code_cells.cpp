#include "ui/code_cells.h"

#include <QAbstractItemView>
#include <QStyle>

#include <algorithm>

namespace norvelle {

bool readsAsCode(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL;
    });
}

void CodeCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty() || !readsAsCode(option->text))
        return;
    // Where the table's direction puts the text (its leading side, say),
    // fixed before the text takes its own direction.
    option->displayAlignment = QStyle::visualAlignment(option->direction, option->displayAlignment);
    option->direction = Qt::LeftToRight;
    option->textElideMode = Qt::ElideLeft;
}

void drawCodesLeftToRight(QAbstractItemView* view)
{
    view->setItemDelegate(new CodeCellDelegate(view));
}

} // namespace norvelle
