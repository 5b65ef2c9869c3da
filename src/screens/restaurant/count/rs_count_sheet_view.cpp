#include "screens/restaurant/count/rs_count_sheet_view.h"

#include "screens/restaurant/count/rs_count_sheet_model.h"
#include "ui/app_theme.h"
#include "ui/choice_naming.h"
#include "ui/number_field.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>

namespace norvelle {

QWidget* RsCountSheetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // Editors tell the sheet of every change, not only when they close.
    auto* self = const_cast<RsCountSheetDelegate*>(this);
    if (index.column() == RsCountSheetModel::Unit) {
        auto* box = new QComboBox(parent);
        if (const auto* sheet = qobject_cast<const RsCountSheetModel*>(index.model()))
            box->addItems(sheet->unitsOf(index.row()));
        box->setAccessibleName(QStringLiteral("وحدة الإدخال"));
        nameChoiceByPurpose(box);
        connect(box, &QComboBox::activated, self, [self, box] { Q_EMIT self->commitData(box); });
        return box;
    }
    if (index.column() == RsCountSheetModel::Actual) {
        auto* field = new NumberField(parent);
        field->setAccessibleName(QStringLiteral("الكمية الفعلية"));
        connect(field, &QLineEdit::textEdited, self, [self, field] { Q_EMIT self->commitData(field); });
        return field;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void RsCountSheetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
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
        model->setData(index, box->currentText());
        return;
    }
    if (auto* field = qobject_cast<NumberField*>(editor)) {
        model->setData(index, field->text());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

RsCountSheetView::RsCountSheetView(RsCountSheetModel* model, QWidget* parent) : QTableView(parent)
{
    setModel(model);
    setItemDelegate(new RsCountSheetDelegate(this));
    setProperty(ThemeProperty::role, ThemeRole::tableView);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    // One height for every row: thousands of rows are never measured.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 20);
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(90);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(RsCountSheetModel::Material, QHeaderView::Stretch);
    header->resizeSection(RsCountSheetModel::Theoretical, 120);
    header->resizeSection(RsCountSheetModel::Actual, 120);
    header->resizeSection(RsCountSheetModel::Unit, 90);
    header->resizeSection(RsCountSheetModel::Difference, 130);
    connect(model, &QAbstractItemModel::modelReset, this, &RsCountSheetView::fitHeight);
    fitHeight();
}

void RsCountSheetView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitHeight();
}

void RsCountSheetView::fitHeight()
{
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth() + verticalHeader()->length();
    if (horizontalHeader()->length() > viewport()->width())
        height += horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height);
}

} // namespace norvelle
