#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

namespace norvelle {

class RsCountSheetModel;

// Edits a count sheet's cells: the quantity found in a number field whose
// every keystroke reaches the sheet (the difference follows the typing), the
// unit in a drop-down of the material's family. Before a click the two are
// drawn as the fields they are, the quantity's labelled "الفعلي" until
// something is typed; where the theoretical column has no room, the
// material's cell shows it under the name.
class RsCountSheetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor open on the index, or null.
    QWidget* editorOf(const QModelIndex& index) const;

private:
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
};

// The table of a count sheet: one row per material, as tall as its rows (the
// page around it scrolls; thousands of materials cost one widget). The
// material's name gives way to its quantity field, so that on a narrow
// screen each row shows its material beside its field (the theoretical
// quantity then goes under the name). A click on a quantity or a unit edits
// it; Tab goes from field to field, row after row, and out after the last;
// a screen reader finds each field under its material's name, row after
// row, and sets it: the quantity's text, the unit among its family's.
class RsCountSheetView : public QTableView {
    Q_OBJECT
public:
    explicit RsCountSheetView(RsCountSheetModel* model, QWidget* parent = nullptr);

    // True while the theoretical quantities go under the names.
    bool isNarrow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void fitColumns();
    void fitHeight();

    RsCountSheetDelegate* m_delegate;
};

} // namespace norvelle
