#pragma once

#include "ui/accessibility/item_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>

namespace norvelle {

using SharedItemAccessibility = std::shared_ptr<const ItemAccessibility>;

// One item of a view given to exposeItems(). It has no object of its own:
// the view's interface keeps it registered under an id for as long as its
// row and column stay, wherever rows put in or taken away move them, and
// deletes it once they went. In a table it is a cell, in its row and
// column, under its column's header.
class ExposedItemAccessible : public QAccessibleInterface,
                              public QAccessibleActionInterface,
                              public QAccessibleTableCellInterface {
public:
    ExposedItemAccessible(QAbstractItemView* view, const QModelIndex& index, SharedItemAccessibility how);

    const QPersistentModelIndex& index() const { return m_index; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;

    // The widget shown in the item, if any.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    // Where the item is drawn, and the widget in it where that reaches past
    // the item (a row's buttons in a squeezed column): what the person sees
    // there.
    QRect rect() const override;
    QAccessible::Role role() const override { return m_how->itemRole; }
    QAccessible::State state() const override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

protected:
    QAbstractItemView* view() const { return m_view; }
    const ItemAccessibility& how() const { return *m_how; }
    // The widget shown in the item, or null.
    QWidget* widget() const;

private:
    bool pressable() const;
    // The item's area in the view's viewport, as rect() tells it.
    QRect area() const;

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    SharedItemAccessibility m_how;
};

} // namespace norvelle
