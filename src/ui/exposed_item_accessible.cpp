/*
 * Gives one cell of an item view an accessibility interface whose name, description, screen
 * rectangle and state come from the model index and the view. Every query first checks that the
 * view is still there and the index is valid. The cell's one child, if it has one, is the widget
 * shown in it: the shared settings' widget function picks it if that function is set, otherwise
 * the view's index widget does. When the settings carry a press function, the cell offers a single
 * press action that calls it with the index.
 */
#include "ui/exposed_item_accessible.h"

#include <QAbstractItemView>

namespace norvelle {

ExposedItemAccessible::ExposedItemAccessible(QAbstractItemView* view, const QModelIndex& index,
                                             SharedItemAccessibility how)
    : m_view(view), m_index(index), m_how(std::move(how))
{
}

bool ExposedItemAccessible::isValid() const
{
    return m_view && m_index.isValid();
}

QWindow* ExposedItemAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ExposedItemAccessible::parent() const
{
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

int ExposedItemAccessible::childCount() const
{
    // At most one child: the widget shown in the cell. An invalid cell has none, since widget()
    // then gives null.
    return widget() ? 1 : 0;
}

QAccessibleInterface* ExposedItemAccessible::child(int index) const
{
    QWidget* shown = index == 0 ? widget() : nullptr;
    return shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
}

int ExposedItemAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    QWidget* shown = widget();
    return shown && child && child->object() == shown ? 0 : -1;
}

QAccessibleInterface* ExposedItemAccessible::childAt(int x, int y) const
{
    // The point is in screen coordinates, and so is the child's rect, so the child is returned
    // only when the point falls inside it.
    for (int number = 0; number < childCount(); ++number)
        if (QAccessibleInterface* shown = child(number); shown && shown->rect().contains(x, y))
            return shown;
    return nullptr;
}

QString ExposedItemAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return {};
    switch (kind) {
    case QAccessible::Name: {
        // The name is tried in order: accessible text, then display text, then the shown widget's
        // name, then the column header.
        QString name = m_index.data(Qt::AccessibleTextRole).toString();
        if (name.isEmpty())
            name = m_index.data(Qt::DisplayRole).toString();
        // A cell that only shows a widget says what the widget says (a
        // warning sign its warning), else which column it is in (the
        // buttons of a row).
        if (QWidget* shown = name.isEmpty() ? widget() : nullptr) {
            if (QAccessibleInterface* said = QAccessible::queryAccessibleInterface(shown))
                name = said->text(QAccessible::Name);
            if (name.isEmpty())
                name = m_index.model()->headerData(m_index.column(), Qt::Horizontal).toString();
        }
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

QRect ExposedItemAccessible::rect() const
{
    if (!isValid())
        return {};
    // visualRect is in viewport coordinates. Its top-left is mapped to the screen, and the size is
    // kept.
    const QRect shown = m_view->visualRect(m_index);
    return shown.isValid() ? QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size()) : QRect();
}

QAccessible::State ExposedItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = m_view->focusPolicy() != Qt::NoFocus;
    state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
    state.invisible = !m_view->isVisible();
    // Offscreen when the cell lies outside the viewport, for instance when it has been scrolled
    // away.
    state.offscreen = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
    state.disabled = !(m_index.flags() & Qt::ItemIsEnabled);
    return state;
}

void* ExposedItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // A cell that cannot be pressed gives no action interface at all, so a reader is offered no
    // action.
    if (type == QAccessible::ActionInterface && pressable())
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList ExposedItemAccessible::actionNames() const
{
    return pressable() ? QStringList{pressAction()} : QStringList();
}

void ExposedItemAccessible::doAction(const QString& name)
{
    // Validity and the disabled state are checked again here, because the cell may have changed
    // since its actions were listed.
    if (name == pressAction() && pressable() && isValid() && !state().disabled)
        m_how->press(QModelIndex(m_index));
}

bool ExposedItemAccessible::pressable() const
{
    // A press function is required. With settable on, only cells the model flags as editable can
    // be pressed.
    return m_how->press && (!m_how->settable || (m_index.flags() & Qt::ItemIsEditable));
}

QWidget* ExposedItemAccessible::widget() const
{
    if (!isValid())
        return nullptr;
    return m_how->widget ? m_how->widget(m_index) : m_view->indexWidget(m_index);
}

} // namespace norvelle
