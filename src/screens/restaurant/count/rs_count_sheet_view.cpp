/*
 * Draws and edits the count sheet and fits the table to its page. The delegate makes a drop-down
 * for a unit and a NumberField for a quantity, pushes each change through commitData at once, and
 * remembers the last editor it made for the accessibility hooks. paint draws those two cells as
 * boxed fields, and stacks name over theoretical line when the view is narrow. The view sizes
 * columns from the font, hides the theoretical column when all do not fit, and takes the height of
 * all its rows. moveCursor, focusInEvent and closeEditor keep Tab on the fields and hand focus
 * onward past either end.
 */
#include "screens/restaurant/count/rs_count_sheet_view.h"

#include "screens/restaurant/count/rs_count_sheet_model.h"
#include "ui/accessibility/item_accessibility.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/number_field.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace norvelle {

namespace {

// The widths of the columns that keep theirs, in average letters.
constexpr int kRsCountActualLetters = 9;
constexpr int kRsCountUnitLetters = 9;
// The theoretical and difference columns both start from this width; the difference widens only
// for the bold refusal text.
constexpr int kRsCountFigureLetters = 11;
// The fewest letters of a name before the theoretical column gives way.
constexpr int kRsCountNameLetters = 12;
// Used as the open editor's placeholder and as the painted hint of an empty quantity cell, so the
// cell reads the same before and after a click.
const QString kRsCountActualLabel = QStringLiteral("الفعلي");

// A field's box inside its cell.
QRect fieldBox(const QRect& cell)
{
    // Example: a cell 100 by 40 at the origin gives a box from (4, 5) that is 92 wide and 30 high.
    return cell.adjusted(4, 5, -4, -5);
}

void drawFieldBox(QPainter* painter, const QRect& box, bool editable)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor::fromRgba(AppColors::outline), 1));
    painter->setBrush(editable ? QColor::fromRgba(AppColors::background) : Qt::NoBrush);
    // The half-pixel inset puts a one-pixel pen on whole pixels, so the antialiased outline stays
    // sharp instead of spreading over two.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace

QWidget* RsCountSheetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // Editors tell the sheet of every change, not only when they close.
    auto* self = const_cast<RsCountSheetDelegate*>(this);
    // Without a count-sheet model the editor is still made, with no units to offer and no material
    // to name.
    const auto* sheet = qobject_cast<const RsCountSheetModel*>(index.model());
    const QString material = sheet ? sheet->material(index.row()).name : QString();
    QWidget* editor = nullptr;
    if (index.column() == RsCountSheetModel::Unit) {
        auto* box = new QComboBox(parent);
        if (sheet)
            box->addItems(sheet->unitsOf(index.row()));
        box->setAccessibleName(RsCountSheetModel::unitFieldName(material));
        // activated fires only on a user's choice, not on the setCurrentIndex in setEditorData, so
        // loading the box does not write back.
        connect(box, &QComboBox::activated, self, [self, box] { Q_EMIT self->commitData(box); });
        editor = box;
    } else if (index.column() == RsCountSheetModel::Actual) {
        auto* field = new NumberField(parent);
        field->setAccessibleName(RsCountSheetModel::actualFieldName(material));
        field->setPlaceholderText(kRsCountActualLabel);
        // textEdited, unlike textChanged, is not emitted by setText, so setEditorData's refresh
        // does not loop back into the model.
        connect(field, &QLineEdit::textEdited, self, [self, field] { Q_EMIT self->commitData(field); });
        editor = field;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Only the last editor made is remembered; QPointer turns null when it is deleted, and the
    // persistent index turns invalid on a model reset.
    m_editor = editor;
    m_editorIndex = index;
    return editor;
}

QWidget* RsCountSheetDelegate::editorOf(const QModelIndex& index) const
{
    // Both checks matter: an editor can outlive its row after a reset, and an index can stay valid
    // after its editor is gone.
    return m_editor && m_editorIndex.isValid() && m_editorIndex == index ? m_editor.data() : nullptr;
}

void RsCountSheetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for a unit missing from the list, which leaves the box with no current
        // item.
        box->setCurrentIndex(box->findText(value));
        return;
    }
    if (auto* field = qobject_cast<NumberField*>(editor)) {
        // Not while typing: the text is the field's own already.
        if (field->text() != value)
            field->setText(value);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RsCountSheetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // setData defaults to EditRole, the only role the sheet writes.
        model->setData(index, box->currentText());
        return;
    }
    if (auto* field = qobject_cast<NumberField*>(editor)) {
        model->setData(index, field->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void RsCountSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // Null when painting into another widget, which also keeps the name on one line.
    const auto* view = qobject_cast<const RsCountSheetView*>(option.widget);
    const Qt::Alignment leading = QStyle::visualAlignment(option.direction, Qt::AlignLeading | Qt::AlignVCenter);
    // Drawn by hand, not by the style, so a closed field still looks like a field.
    if (index.column() == RsCountSheetModel::Actual || index.column() == RsCountSheetModel::Unit) {
        const QRect box = fieldBox(option.rect);
        painter->save();
        drawFieldBox(painter, box, true);
        QString text = index.data(Qt::DisplayRole).toString();
        QColor colour = option.palette.color(QPalette::Text);
        if (text.isEmpty() && index.column() == RsCountSheetModel::Actual) {
            text = kRsCountActualLabel;
            colour = QColor::fromRgba(AppColors::mutedText);
        }
        painter->setPen(colour);
        painter->setFont(option.font);
        // Eight pixels of padding inside the box on each side.
        QRect room = box.adjusted(8, 0, -8, 0);
        if (index.column() == RsCountSheetModel::Unit) {
            // The drop-down's arrow at the far end.
            const QString arrow = QStringLiteral("▾");
            const Qt::Alignment trailing =
                QStyle::visualAlignment(option.direction, Qt::AlignTrailing | Qt::AlignVCenter);
            painter->drawText(room, int(trailing), arrow);
            // Example in right-to-left: the arrow sits at the left end, and the text's room loses
            // the arrow's width plus 4 pixels on its left, so an elided unit never runs under it.
            const int arrowWidth = option.fontMetrics.horizontalAdvance(arrow) + 4;
            room = option.direction == Qt::RightToLeft ? room.adjusted(arrowWidth, 0, 0, 0)
                                                       : room.adjusted(0, 0, -arrowWidth, 0);
        }
        painter->drawText(room, int(leading), option.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
        painter->restore();
        return;
    }
    if (index.column() == RsCountSheetModel::Material && view && view->isNarrow()) {
        // The name, and under it what the ledger expects.
        painter->save();
        // Example: a 56-pixel row leaves 48 inside the margins, 24 for the name and 24 for the
        // theoretical line.
        const QRect room = option.rect.adjusted(6, 4, -6, -4);
        const QRect top(room.left(), room.top(), room.width(), room.height() / 2);
        const QRect bottom(room.left(), top.bottom(), room.width(), room.height() - top.height());
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(top, int(leading),
                          QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, top.width()));
        QFont small = option.font;
        // The theoretical line in a smaller, muted font, below the bold name.
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(QColor::fromRgba(AppColors::mutedText));
        const auto* sheet = qobject_cast<const RsCountSheetModel*>(index.model());
        const QString theoretical = sheet ? sheet->theoreticalLine(index.row()) : QString();
        painter->drawText(bottom, int(leading), QFontMetrics(small).elidedText(theoretical, Qt::ElideRight, bottom.width()));
        painter->restore();
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

RsCountSheetView::RsCountSheetView(RsCountSheetModel* model, QWidget* parent)
    : QTableView(parent), m_delegate(new RsCountSheetDelegate(this))
{
    // setModel does not take ownership of the model; the delegate is owned as the view's child.
    setModel(model);
    setItemDelegate(m_delegate);
    setProperty(ThemeProperty::role, ThemeRole::tableView);
    // CurrentChanged is among all triggers, so making a cell current opens its editor; the press
    // handler and Tab rely on that, and a click edits at once.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    // Never needed: fitHeight makes the view as tall as all its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    // One height for every row: thousands of rows are never measured.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Only the name stretches, taking whatever width the fixed columns leave.
    header->setSectionResizeMode(RsCountSheetModel::Material, QHeaderView::Stretch);
    // A reader finds each row's fields under its material's name, row after
    // row, and sets them: the quantity found as text, the unit among its
    // family's; pressing one opens its editor, which is then the cell's child.
    exposeItems(this, ItemAccessibility{.viewRole = QAccessible::Table,
                                        .itemRole = QAccessible::Cell,
                                        .press =
                                            [this](const QModelIndex& index) {
                                                // Read-only cells ignore a press from an assistive
                                                // tool.
                                                if (!(index.flags() & Qt::ItemIsEditable))
                                                    return;
                                                // Made current, a field opens its editor; it
                                                // was current already when none is open.
                                                setCurrentIndex(index);
                                                if (!m_delegate->editorOf(index))
                                                    edit(index);
                                            },
                                        .widget = [this](const QModelIndex& index) {
                                            return m_delegate->editorOf(index);
                                        },
                                        .settable = true,
                                        .choices = [](const QModelIndex& index) {
                                            const auto* sheet = qobject_cast<const RsCountSheetModel*>(index.model());
                                            return sheet && index.column() == RsCountSheetModel::Unit
                                                       ? sheet->unitsOf(index.row())
                                                       : QStringList();
                                        }});
    // The row count changes only through setSheet's reset, so the height is refitted then;
    // resizeEvent covers changes of row height.
    connect(model, &QAbstractItemModel::modelReset, this, &RsCountSheetView::fitHeight);
    fitColumns();
    fitHeight();
}

bool RsCountSheetView::isNarrow() const
{
    // The hidden theoretical column is the narrow state itself: fitColumns sets it and paint reads
    // it.
    return isColumnHidden(RsCountSheetModel::Theoretical);
}

void RsCountSheetView::fitColumns()
{
    // Example with an average letter of 7 pixels: quantity and unit 79 each, theoretical 77, name
    // 84, difference at least 77; the theoretical column hides below a 396-pixel viewport.
    const int letter = fontMetrics().averageCharWidth();
    const int actual = kRsCountActualLetters * letter + 16;
    const int unit = kRsCountUnitLetters * letter + 16;
    const int figure = kRsCountFigureLetters * letter;
    // The difference may be the refusal, in bold.
    QFont bold = font();
    bold.setBold(true);
    const int difference = std::max(figure, QFontMetrics(bold).horizontalAdvance(RsCountSheetModel::refusedText()) + 16);
    QHeaderView* header = horizontalHeader();
    // The stretched name can shrink to half the smaller of the quantity width and the name's
    // fewest letters: with 7-pixel letters, min(79, 84) / 2 = 39.
    header->setMinimumSectionSize(std::min(actual, kRsCountNameLetters * letter) / 2);
    header->resizeSection(RsCountSheetModel::Actual, actual);
    header->resizeSection(RsCountSheetModel::Unit, unit);
    header->resizeSection(RsCountSheetModel::Difference, difference);
    header->resizeSection(RsCountSheetModel::Theoretical, figure);
    // Too narrow for the name beside all the figures: the theoretical
    // quantity goes under the name, in a row of two lines.
    const bool narrow = viewport()->width() < kRsCountNameLetters * letter + actual + unit + figure + difference;
    setColumnHidden(RsCountSheetModel::Theoretical, narrow);
    const int line = fontMetrics().height();
    // Two lines plus padding when narrow, so name and theoretical line both fit; one line plus
    // padding otherwise.
    verticalHeader()->setDefaultSectionSize(narrow ? 2 * line + 16 : line + 20);
}

void RsCountSheetView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Columns first: hiding the theoretical column changes the row height that fitHeight measures.
    fitColumns();
    fitHeight();
}

QModelIndex RsCountSheetView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Tab goes through the fields only: a row's quantity, its unit, then
    // the next row's quantity; past the last, out of the sheet.
    const int rows = model()->rowCount();
    // Example with three rows: from row 0's name, Next goes to row 0's quantity, its unit, then
    // row 1's quantity; from row 2's unit it gives an invalid index, which closeEditor takes as
    // leaving the sheet.
    const QModelIndex current = currentIndex();
    if (cursorAction == MoveNext) {
        if (!current.isValid())
            return rows > 0 ? model()->index(0, RsCountSheetModel::Actual) : QModelIndex();
        if (current.column() < RsCountSheetModel::Actual)
            return current.siblingAtColumn(RsCountSheetModel::Actual);
        if (current.column() == RsCountSheetModel::Actual)
            return current.siblingAtColumn(RsCountSheetModel::Unit);
        // Unit and Difference both lead to the next row's quantity.
        return current.row() + 1 < rows ? model()->index(current.row() + 1, RsCountSheetModel::Actual) : QModelIndex();
    }
    if (cursorAction == MovePrevious) {
        if (!current.isValid())
            return rows > 0 ? model()->index(rows - 1, RsCountSheetModel::Unit) : QModelIndex();
        if (current.column() > RsCountSheetModel::Unit)
            return current.siblingAtColumn(RsCountSheetModel::Unit);
        if (current.column() == RsCountSheetModel::Unit)
            return current.siblingAtColumn(RsCountSheetModel::Actual);
        return current.row() > 0 ? model()->index(current.row() - 1, RsCountSheetModel::Unit) : QModelIndex();
    }
    // Arrows, Home, End and page moves keep the table's own behaviour.
    return QTableView::moveCursor(cursorAction, modifiers);
}

void RsCountSheetView::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    const int rows = model()->rowCount();
    // Focus by mouse or by program keeps the current cell; only Tab and Backtab jump to an end
    // field.
    if (rows == 0 || (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason))
        return;
    // Reached by Tab: straight into the first field (the last one backwards).
    const QModelIndex target = event->reason() == Qt::TabFocusReason
                                   ? model()->index(0, RsCountSheetModel::Actual)
                                   : model()->index(rows - 1, RsCountSheetModel::Unit);
    setCurrentIndex(target);
    // edit opens the editor explicitly, as the target may already be current and so raise no
    // CurrentChanged trigger.
    edit(target);
}

void RsCountSheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // moveCursor is asked where the hint would lead; an invalid answer means the editor closed on
    // the last field going forward or the first going back.
    const bool leaving = (hint == QAbstractItemDelegate::EditNextItem && !moveCursor(MoveNext, {}).isValid()) ||
                         (hint == QAbstractItemDelegate::EditPreviousItem && !moveCursor(MovePrevious, {}).isValid());
    if (!leaving) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Past the first or the last field: on to the page's next control.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // No cell stays current once focus leaves, so moveCursor starts from an end again.
    setCurrentIndex({});
    // QWidget's version skips QAbstractItemView's, which would move within the table instead of
    // out of it.
    if (hint == QAbstractItemDelegate::EditNextItem)
        QWidget::focusNextPrevChild(true);
    else
        QWidget::focusNextPrevChild(false);
}

void RsCountSheetView::fitHeight()
{
    // Header, frame on both sides and all row heights: with a 30-pixel header, a 1-pixel frame and
    // 100 rows of 34, 30 + 2 + 3400 = 3432.
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth() + verticalHeader()->length();
    // A horizontal scroll bar shows when the columns are wider than the viewport; its height is
    // added so the last row stays in view.
    if (horizontalHeader()->length() > viewport()->width())
        height += horizontalScrollBar()->sizeHint().height();
    // A fixed height lets the surrounding page scroll instead of the table.
    setFixedHeight(height);
}

} // namespace norvelle
