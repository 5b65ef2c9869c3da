#include "ui/tap_list_view.h"

#include "ui/accessibility/focused_part.h"
#include "ui/accessibility/item_accessibility.h"
#include "ui/snack_bar_host.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace norvelle {

namespace {

// Long enough to be read at a glance; a reader hears it as it shows.
constexpr int kEndMessageMs = 1500;

} // namespace

TapListView::TapListView(QWidget* parent) : QListView(parent)
{
    // A section, not a list: a reader coming into a list counts its items
    // first, a question to the program apiece, and a shop's catalogue of
    // thousands would keep it silent for seconds to minutes before it said
    // the tile it came to.
    exposeItems(this, ItemAccessibility{.viewRole = QAccessible::Section,
                                        .itemRole = QAccessible::Button,
                                        .press = [this](const QModelIndex& index) { tapItem(index, std::nullopt); },
                                        .widget = {}});
    tellFocusedPart(this);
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
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid()) {
            const QModelIndex before = currentIndex();
            if (!moveSideways(event->key()))
                QListView::keyPressEvent(event);
            event->accept();
            if (currentIndex() == before)
                sayEnd(pointsForward(event->key()));
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

bool TapListView::moveSideways(int key)
{
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || flow() != QListView::LeftToRight)
        return false;
    // The toolkit takes Right for the next item whichever way the items run.
    const QModelIndex next =
        model()->index(currentIndex().row() + (pointsForward(key) ? 1 : -1), modelColumn(), rootIndex());
    if (next.isValid())
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    return true;
}

bool TapListView::pointsForward(int key) const
{
    switch (key) {
    case Qt::Key_Down:
        return true;
    case Qt::Key_Right:
        return !isRightToLeft();
    case Qt::Key_Left:
        return isRightToLeft();
    default:
        return false;
    }
}

void TapListView::sayEnd(bool forward)
{
    // The reader already said the item the keys stay on: say why they stay.
    if (SnackBarHost* bar = SnackBarHost::near(this))
        bar->showMessage(forward ? QStringLiteral("نهاية القائمة") : QStringLiteral("بداية القائمة"),
                         SnackBarHost::Kind::Warning, kEndMessageMs);
}

} // namespace norvelle
