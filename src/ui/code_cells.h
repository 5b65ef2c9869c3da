#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace norvelle {

// True for a text without a right-to-left letter: a code, a number, a date
// (isolated or not), which reads left to right wherever it stands.
bool readsAsCode(const QString& text);

// Draws a table's cells as a right-to-left table should: a cell whose text
// reads as a code (a barcode, an amount, a day) is laid out left to right
// and, in a column too narrow for it, cut at its start, so that the end
// that tells one code from the next stays in view with the ellipsis before
// it ("…01234", where the toolkit drew "…6290000": the start it keeps, the
// ellipsis on the far side); it keeps the place in the cell that the table
// gives it. A cell with Arabic words is drawn and cut as before. A Latin
// name is a code to this rule: its end stays.
class CodeCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Gives the view a CodeCellDelegate for its cells.
void drawCodesLeftToRight(QAbstractItemView* view);

} // namespace norvelle
