#pragma once

class QAccessibleEvent;

namespace norvelle {

// Gives the event to send, holding a field's caret and selection back
// until the reader was told the field has the focus.
//
// A field taking the focus moves its caret or selects its text (Tab
// selects all of it) while it takes it, before the toolkit tells of the
// focus; a form filled and then given the keys (a row's edit button) moves
// the caret of its first field just before that field takes them. A screen
// reader reads the field's state as it takes the event, later: it finds the
// field focused, follows the caret there without naming it, and takes the
// focus that comes next as old news. So a move of the caret or a change of
// the selection of a widget the reader was not told has the focus waits
// for the widget's focus and goes out right after it, as it came. One whose
// focus does not follow in the same turn of the event loop goes out in the
// next (a field filled that keeps no focus: no reader follows it then).
void sendCaretAfterFocus(QAccessibleEvent* event, void (*send)(QAccessibleEvent*));

} // namespace norvelle
