#pragma once

class QAbstractButton;

namespace norvelle {

// A double click presses the button once: the second press of a double
// click is let go without a click. A button that records something then
// records once, however quickly the work its first press started is done
// (the button comes back between the two presses when it is). A press that
// follows after the double-click interval is a press like any other.
void pressOnceOnDoubleClick(QAbstractButton* button);

} // namespace norvelle
