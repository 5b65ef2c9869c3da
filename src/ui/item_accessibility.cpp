/*
 * Gives an item view an accessible interface whose children are its model's items under the root
 * index, numbered row by row: child n is row n / columns, column n % columns. exposeItems
 * registers a factory through overrideAccessible. Each view interface lazily creates one item
 * interface per child number, choosing a drop-down, a text field or a plain item from the shared
 * settings, then registers it and caches its id. A cached item is checked against the model index
 * on each lookup. Items are also dropped when rows or columns are removed, the model resets or its
 * layout changes.
 */
#include "ui/item_accessibility.h"

#include "ui/accessible_override.h"
#include "ui/exposed_field_accessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <memory>

namespace norvelle {

namespace {

// The view, whose children are its items in rows, then columns.
class ExposedViewAccessible : public QAccessibleWidget {
public:
    // The view's role comes from the shared settings, and m_how is shared with every item this
    // interface makes.
    ExposedViewAccessible(QAbstractItemView* view, SharedItemAccessibility how)
        : QAccessibleWidget(view, how->viewRole), m_how(std::move(how))
    {
    }
    ~ExposedViewAccessible() override
    {
        // Item interfaces are registered with QAccessible, so they are deleted through it by id.
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        // Only the rows under the root index count, and a view without a model has no children.
        return model ? model->rowCount(view()->rootIndex()) * columns() : 0;
    }
    QAccessibleInterface* child(int number) const override
    {
        const QAbstractItemModel* model = view()->model();
        const int width = columns();
        // Checking for zero columns also keeps the division and modulo below from dividing by
        // zero.
        if (!model || width == 0 || number < 0)
            return nullptr;
        // Example: with 3 columns, child 7 is row 2, column 1.
        const QModelIndex index = model->index(number / width, number % width, view()->rootIndex());
        if (!index.isValid())
            return nullptr;
        // The model is hooked up before the cache is read, so later removals in the current model
        // are followed.
        followModel();
        // An item stands for its place only while the model keeps it there.
        if (const auto known = m_items.constFind(number); known != m_items.cend()) {
            auto* item = dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(*known));
            // A cached item is reused only while its index still equals the one at this number;
            // otherwise it is unregistered and a new one takes its place.
            if (item && item->index() == index)
                return item;
            QAccessible::deleteAccessibleInterface(*known);
            m_items.remove(number);
        }
        ExposedItemAccessible* item = makeItem(index);
        m_items.insert(number, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const ExposedItemAccessible*>(child);
        if (!item || !item->isValid() || item->index().model() != view()->model())
            return -1;
        // This is the inverse of child(): row 2, column 1 with 3 columns gives 7. Items of another
        // model, or whose index went invalid, give −1.
        return item->index().row() * columns() + item->index().column();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are global screen coordinates, so they are mapped into the viewport, where
        // indexAt works.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row() * columns() + index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // There is no focus child unless the view itself holds the focus.
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return child(current.row() * columns() + current.column());
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    int columns() const
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->columnCount(view()->rootIndex()) : 0;
    }

    ExposedItemAccessible* makeItem(const QModelIndex& index) const
    {
        // An editable item is made settable only when the settings allow it. A non-empty choice
        // list makes it a drop-down; otherwise it is a text field.
        if (m_how->settable && (index.flags() & Qt::ItemIsEditable)) {
            if (m_how->choices && !m_how->choices(index).isEmpty())
                return new ExposedDropDownAccessible(view(), index, m_how);
            return new ExposedTextFieldAccessible(view(), index, m_how);
        }
        return new ExposedItemAccessible(view(), index, m_how);
    }

    // Items end with the rows they stand for: a reader told of an item of a
    // row that went finds nothing there any more.
    void followModel() const
    {
        const QAbstractItemModel* model = view()->model();
        // m_followed is a QPointer, so a destroyed model reads as null, and the next model is
        // followed even if it sits at the same address.
        if (m_followed == model)
            return;
        m_following = std::make_unique<QObject>(); // drops what followed the model before
        m_followed = model;
        const auto dropGone = [this] { dropGoneItems(); };
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, m_following.get(), dropGone);
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, m_following.get(), dropGone);
        QObject::connect(model, &QAbstractItemModel::modelReset, m_following.get(), dropGone);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, m_following.get(), dropGone);
    }
    void dropGoneItems() const
    {
        for (auto known = m_items.begin(); known != m_items.end();) {
            const auto* item = dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(*known));
            // An item is kept only while it is still registered and its index is valid. An index
            // turns invalid when its row or column is gone.
            if (item && item->index().isValid()) {
                ++known;
                continue;
            }
            QAccessible::deleteAccessibleInterface(*known);
            known = m_items.erase(known);
        }
    }

    SharedItemAccessibility m_how;
    mutable QHash<int, QAccessible::Id> m_items;
    mutable QPointer<const QAbstractItemModel> m_followed;
    mutable std::unique_ptr<QObject> m_following; // the context of what follows m_followed
};

} // namespace

void exposeItems(QAbstractItemView* view, ItemAccessibility accessibility)
{
    // One settings object is shared by the view interface and all its items. The factory returns
    // null for any object that is not an item view.
    overrideAccessible(view, [how = std::make_shared<const ItemAccessibility>(std::move(accessibility))](
                                 QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<QAbstractItemView*>(object);
        return shown ? new ExposedViewAccessible(shown, how) : nullptr;
    });
}

} // namespace norvelle
