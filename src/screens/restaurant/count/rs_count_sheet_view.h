#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

namespace norvelle {

class RsCountSheetModel;

// Edits a count sheet's cells: the quantity found in a number field whose
// every keystroke reaches the sheet (the difference follows the typing), the
// unit in a drop-down of the material's family.
class RsCountSheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// The table of a count sheet: one row per material, as tall as its rows (the
// page around it scrolls; thousands of materials cost one widget), scrolling
// sideways when narrower than its columns. A click on a quantity or a unit
// edits it.
class RsCountSheetView : public QTableView {
    Q_OBJECT
public:
    explicit RsCountSheetView(RsCountSheetModel* model, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

} // namespace norvelle
