#include "ui/accessibility/exposed_item_accessible.h"

#include "ui/accessibility/exposed_view_accessible.h"
#include "ui/accessibility/shown_part.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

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
    case QAccessible::Description:
        // A table's cell is in its column, under that column's header.
        return m_index.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

QRect ExposedItemAccessible::rect() const
{
    const QRect shown = area();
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
    // Showing while some of it is in view: the view's own scrolling and the
    // page's around it may each put it out of view.
    state.offscreen = !state.invisible && shownPart(m_view->viewport(), area()).isEmpty();
    state.disabled = !(m_index.flags() & Qt::ItemIsEnabled);
    // The day a calendar holds, the file a dialog has chosen.
    state.selected = isSelected();
    return state;
}

void* ExposedItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface && pressable())
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TableCellInterface && m_how->viewRole == QAccessible::Table)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

QStringList ExposedItemAccessible::actionNames() const
{
    return pressable() ? QStringList{pressAction()} : QStringList();
}

void ExposedItemAccessible::doAction(const QString& name)
{
    if (name != pressAction() || !pressable() || !isValid() || state().disabled)
        return;
    // The press may close the view and so delete this item and its view's
    // reading: what it runs stays until it returns.
    const SharedItemAccessibility how = m_how;
    how->press(QModelIndex(m_index));
}

bool ExposedItemAccessible::isSelected() const
{
    QItemSelectionModel* selection = isValid() ? m_view->selectionModel() : nullptr;
    return selection && selection->isSelected(m_index);
}

QList<QAccessibleInterface*> ExposedItemAccessible::columnHeaderCells() const
{
    const auto* shown = isValid() ? dynamic_cast<const ExposedViewAccessible*>(parent()) : nullptr;
    QAccessibleInterface* header = shown ? shown->columnHeader(m_index.column()) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>();
}

int ExposedItemAccessible::columnIndex() const
{
    return isValid() ? m_index.column() : -1;
}

int ExposedItemAccessible::rowIndex() const
{
    return isValid() ? m_index.row() : -1;
}

bool ExposedItemAccessible::pressable() const
{
    return m_how->press && (!m_how->settable || (m_index.flags() & Qt::ItemIsEditable));
}

QRect ExposedItemAccessible::area() const
{
    if (!isValid())
        return {};
    QRect shown = m_view->visualRect(m_index);
    // Only a widget already there: asking where it is makes none.
    if (const QWidget* inside = m_view->indexWidget(m_index); inside && inside->isVisibleTo(m_view->viewport()))
        shown |= inside->geometry();
    return shown;
}

QWidget* ExposedItemAccessible::widget() const
{
    if (!isValid())
        return nullptr;
    return m_how->widget ? m_how->widget(m_index) : m_view->indexWidget(m_index);
}

} // namespace norvelle
