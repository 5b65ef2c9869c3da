#include "ui/accessibility/update_handler.h"

#include "ui/accessibility/caret_after_focus.h"
#include "ui/accessibility/exposed_view_accessible.h"
#include "ui/accessibility/hidden_text.h"
#include "ui/accessibility/reader_lull.h"

#include <QAccessible>
#include <QApplication>

namespace norvelle {

namespace {

QAccessible::UpdateHandler handlerBeforeOurs = nullptr;

void handleUpdate(QAccessibleEvent* event);

// Gives the event on to what would have had it without this handler: the
// handler installed before, else the platform's bridge, which the toolkit
// gives it to while no handler stands in the way. Meanwhile the bridge only
// reads the objects it tells about: nothing it does changes a field.
void passOn(QAccessibleEvent* event)
{
    ReaderLull::noteTold();
    // What goes away is no place for a reader to stand.
    if (event->type() != QAccessible::ObjectHide && event->type() != QAccessible::ObjectDestroyed)
        noteToldOf(event->accessibleInterface());
    if (handlerBeforeOurs) {
        handlerBeforeOurs(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&handleUpdate);
}

void sendInFocusOrder(QAccessibleEvent* event)
{
    sendCaretAfterFocus(event, &passOn);
}

void handleUpdate(QAccessibleEvent* event)
{
    // The toolkit gave a table's change to the table before calling this
    // handler, and no bridge (AT-SPI, UI Automation) does more with it:
    // passed on, the table would take the same change twice.
    if (event->type() == QAccessible::TableModelChanged && !handlerBeforeOurs)
        return;
    // A widget that gives its focus up (to no one: a page going away) is
    // told as if it took it, and a reader would take the control left
    // behind for the one in use. The focus that follows is told as it comes.
    if (event->type() == QAccessible::Focus && event->object() && event->object()->isWidgetType()
        && !QApplication::focusWidget())
        return;
    sendWithHiddenTextShown(event, &sendInFocusOrder);
}

} // namespace

void handleAccessibilityUpdates()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    handlerBeforeOurs = QAccessible::installUpdateHandler(&handleUpdate);
}

} // namespace norvelle
