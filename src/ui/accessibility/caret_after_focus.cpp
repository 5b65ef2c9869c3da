#include "ui/accessibility/caret_after_focus.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace norvelle {

namespace {

// What the reader was last told has the focus.
QPointer<QObject> focusTold;

// A caret move, or a selection change (with its start and end), held back.
struct HeldCaret {
    QPointer<QObject> object;
    bool selection = false;
    int start = -1;
    int end = -1;
    int cursor = 0;
};

std::vector<HeldCaret> heldCarets;
void (*sendHeldCarets)(QAccessibleEvent*) = nullptr;
bool releaseQueued = false;

// The event moves the caret or changes the selection of a widget, and the
// reader was not told that it has the focus: it has it, or may take it
// before the reader reads the event.
bool comesBeforeItsFocus(const QAccessibleEvent* event)
{
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return false;
    QObject* object = event->object();
    return object && object->isWidgetType() && event->child() < 0 && object != focusTold;
}

void holdCaret(const QAccessibleEvent* event)
{
    HeldCaret held;
    held.object = event->object();
    held.cursor = static_cast<const QAccessibleTextCursorEvent*>(event)->cursorPosition();
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto* selection = static_cast<const QAccessibleTextSelectionEvent*>(event);
        held.selection = true;
        held.start = selection->selectionStart();
        held.end = selection->selectionEnd();
    }
    heldCarets.push_back(std::move(held));
}

// Sends, in the order they came, the events held for the object, or all of
// them when it is null; those of an object gone meanwhile go nowhere.
void releaseCarets(const QObject* only)
{
    std::vector<HeldCaret> going;
    std::vector<HeldCaret> staying;
    for (HeldCaret& held : heldCarets)
        (!only || held.object == only ? going : staying).push_back(std::move(held));
    heldCarets = std::move(staying);
    for (const HeldCaret& held : going) {
        if (!held.object)
            continue;
        if (held.selection) {
            QAccessibleTextSelectionEvent event(held.object, held.start, held.end);
            event.setCursorPosition(held.cursor);
            sendHeldCarets(&event);
        } else {
            QAccessibleTextCursorEvent event(held.object, held.cursor);
            sendHeldCarets(&event);
        }
    }
}

// Whatever no focus came for in this turn of the event loop goes out in
// the next: the reader learns of it late rather than never.
void releaseInTheNextTurn()
{
    if (releaseQueued)
        return;
    releaseQueued = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            releaseQueued = false;
            releaseCarets(nullptr);
        },
        Qt::QueuedConnection);
}

} // namespace

void sendCaretAfterFocus(QAccessibleEvent* event, void (*send)(QAccessibleEvent*))
{
    sendHeldCarets = send;
    if (comesBeforeItsFocus(event)) {
        holdCaret(event);
        releaseInTheNextTurn();
        return;
    }
    send(event);
    if (event->type() == QAccessible::Focus) {
        focusTold = event->object();
        releaseCarets(event->object());
    }
}

} // namespace norvelle
