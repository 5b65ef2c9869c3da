#include "ui/accessibility/item_views_accessible.h"

#include "ui/accessibility/accessible_override.h"
#include "ui/accessibility/exposed_view_accessible.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

namespace norvelle {

namespace {

// What the person's click on the item does, the item brought into view
// first; nothing while the view is hidden, where no one clicks. The click
// gives the view the focus, as the person's does (the toolkit gives it only
// for a click that comes from the mouse): a file dialog names the file
// clicked in its name field only while the field has not the focus.
void clickItem(QPointer<QAbstractItemView> view, const QPersistentModelIndex& index)
{
    if (!view || !view->isVisible() || !index.isValid())
        return;
    // Whoever loses the focus may close the view, or change its rows.
    if (view->focusPolicy() & Qt::ClickFocus)
        view->setFocus(Qt::MouseFocusReason);
    if (!view || !view->isVisible() || !index.isValid())
        return;
    view->scrollTo(index);
    const QRect item = view->visualRect(index);
    if (item.isEmpty())
        return;
    const QPointF at = QRectF(item).center();
    const QPointF global = view->viewport()->mapToGlobal(at);
    // Whoever hears the click may close the view or more.
    const QPointer<QWidget> area = view->viewport();
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                        std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        if (!area)
            return;
        QMouseEvent click(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &click);
    }
}

// A drop-down's opened list is read as the toolkit reads it, under the
// drop-down: one column from the model's top, which it reads safely.
bool inDropDown(const QWidget* view)
{
    for (const QWidget* around = view->parentWidget(); around; around = around->parentWidget())
        if (qobject_cast<const QComboBox*>(around))
            return true;
    return false;
}

QAccessibleInterface* itemViewFactory(const QString& className, QObject* object)
{
    // The toolkit asks for each class the object derives from, its own
    // first: answer that once.
    if (!object || className != QLatin1String(object->metaObject()->className()) || hasAccessibleOverride(object))
        return nullptr;
    const bool table = qobject_cast<QTableView*>(object) || qobject_cast<QTreeView*>(object);
    auto* list = qobject_cast<QListView*>(object);
    if (!table && (!list || inDropDown(list)))
        return nullptr;
    auto* view = static_cast<QAbstractItemView*>(object);
    auto how = std::make_shared<const ItemAccessibility>(ItemAccessibility{
        .viewRole = table ? QAccessible::Table : QAccessible::List,
        .itemRole = table ? QAccessible::Cell : QAccessible::ListItem,
        .press = [shown = QPointer<QAbstractItemView>(view)](const QModelIndex& index) {
            clickItem(shown, QPersistentModelIndex(index));
        }});
    return new ExposedViewAccessible(view, std::move(how));
}

} // namespace

void readItemViewsSafely()
{
    installAccessibleFactoryOnce(&itemViewFactory);
}

} // namespace norvelle
