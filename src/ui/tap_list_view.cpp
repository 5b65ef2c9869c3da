#include "ui/tap_list_view.h"

#include "ui/accessibility/item_accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace norvelle {

TapListView::TapListView(QWidget* parent) : QListView(parent)
{
    exposeItems(this, ItemAccessibility{.viewRole = QAccessible::List,
                                        .itemRole = QAccessible::Button,
                                        .press = [this](const QModelIndex& index) { tapItem(index, std::nullopt); },
                                        .widget = {}});
}

void TapListView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                  : QPersistentModelIndex();
}

void TapListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of two quick taps is a press like the first.
    mousePressEvent(event);
}

void TapListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPersistentModelIndex pressed = std::exchange(m_pressed, {});
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && pressed.isValid() && indexAt(at) == pressed)
        tapItem(pressed, at);
}

void TapListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (currentIndex().isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A key held down taps once.
            if (!event->isAutoRepeat())
                tapItem(currentIndex(), std::nullopt);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

} // namespace norvelle
