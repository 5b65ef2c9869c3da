#pragma once

class QAccessibleEvent;

namespace norvelle {

// Gives the event to send, holding a field's caret and selection back
// until the reader was told the field has the focus.
//
// A field taking the focus moves its caret or selects its text (Tab
// selects all of it) while it takes it, before the toolkit tells of the
// focus: a screen reader then follows the caret to the field without
// naming it, and takes the focus that comes next as old news. So a move
// of the caret or a change of the selection of the widget that has the
// focus, before the reader was told so, waits for the widget's focus and
// goes out right after it, as it came. One whose focus does not follow in
// the same turn of the event loop goes out in the next.
void sendCaretAfterFocus(QAccessibleEvent* event, void (*send)(QAccessibleEvent*));

} // namespace norvelle
