#include "ui/item_accessibility.h"

#include "ui/accessible_override.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>

namespace norvelle {

namespace {

using SharedItemAccessibility = std::shared_ptr<const ItemAccessibility>;

// One item of an exposed view. It has no object of its own: the view's
// interface keeps it registered under an id for as long as it stands for
// the same item.
class ExposedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ExposedItemAccessible(QAbstractItemView* view, const QModelIndex& index, SharedItemAccessibility how)
        : m_view(view), m_index(index), m_how(std::move(how))
    {
    }

    const QPersistentModelIndex& index() const { return m_index; }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }

    int childCount() const override { return widget() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        QWidget* shown = index == 0 ? widget() : nullptr;
        return shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        QWidget* shown = widget();
        return shown && child && child->object() == shown ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* shown = child(0);
        return shown && shown->rect().contains(x, y) ? shown : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            QString name = m_index.data(Qt::AccessibleTextRole).toString();
            if (name.isEmpty())
                name = m_index.data(Qt::DisplayRole).toString();
            if (name.isEmpty() && widget())
                name = m_index.model()->headerData(m_index.column(), Qt::Horizontal).toString();
            return name;
        }
        case QAccessible::Description: {
            const QString description = m_index.data(Qt::AccessibleDescriptionRole).toString();
            // A table's cell says which column it is in.
            if (description.isEmpty() && m_how->viewRole == QAccessible::Table)
                return m_index.model()->headerData(m_index.column(), Qt::Horizontal).toString();
            return description;
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = m_view->visualRect(m_index);
        return shown.isValid() ? QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size()) : QRect();
    }
    QAccessible::Role role() const override { return m_how->itemRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = m_view->focusPolicy() != Qt::NoFocus;
        state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        state.invisible = !m_view->isVisible();
        state.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
        state.disabled = !(m_index.flags() & Qt::ItemIsEnabled);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && m_how->press)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return m_how->press ? QStringList{pressAction()} : QStringList(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && m_how->press && isValid() && !state().disabled)
            m_how->press(QModelIndex(m_index));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QWidget* widget() const
    {
        if (!isValid())
            return nullptr;
        return m_how->widget ? m_how->widget(m_index) : m_view->indexWidget(m_index);
    }

    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    SharedItemAccessibility m_how;
};

// The view, whose children are its items in rows, then columns.
class ExposedViewAccessible : public QAccessibleWidget {
public:
    ExposedViewAccessible(QAbstractItemView* view, SharedItemAccessibility how)
        : QAccessibleWidget(view, how->viewRole), m_how(std::move(how))
    {
    }
    ~ExposedViewAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) * columns() : 0;
    }
    QAccessibleInterface* child(int number) const override
    {
        const QAbstractItemModel* model = view()->model();
        const int width = columns();
        if (!model || width == 0 || number < 0)
            return nullptr;
        const QModelIndex index = model->index(number / width, number % width, view()->rootIndex());
        if (!index.isValid())
            return nullptr;
        followModel();
        // An item stands for its place only while the model keeps it there.
        if (const auto known = m_items.constFind(number); known != m_items.cend()) {
            auto* item = dynamic_cast<ExposedItemAccessible*>(QAccessible::accessibleInterface(*known));
            if (item && item->index() == index)
                return item;
            QAccessible::deleteAccessibleInterface(*known);
            m_items.remove(number);
        }
        auto* item = new ExposedItemAccessible(view(), index, m_how);
        m_items.insert(number, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* item = dynamic_cast<const ExposedItemAccessible*>(child);
        if (!item || !item->isValid() || item->index().model() != view()->model())
            return -1;
        return item->index().row() * columns() + item->index().column();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row() * columns() + index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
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

    // Items end with the rows they stand for: a reader told of an item of a
    // row that went finds nothing there any more.
    void followModel() const
    {
        const QAbstractItemModel* model = view()->model();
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
    overrideAccessible(view, [how = std::make_shared<const ItemAccessibility>(std::move(accessibility))](
                                 QObject* object) -> QAccessibleInterface* {
        auto* shown = qobject_cast<QAbstractItemView*>(object);
        return shown ? new ExposedViewAccessible(shown, how) : nullptr;
    });
}

} // namespace norvelle
