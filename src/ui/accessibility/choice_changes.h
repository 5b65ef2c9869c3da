#pragma once

class QComboBox;

namespace norvelle {

// Tells a screen reader what a drop-down's keys change, which the toolkit
// tells in a way no reader speaks (Qt 6.4's bridge offers no list of chosen
// children, and Orca 43 reads a drop-down's new value from there only):
// - an entry taken by a key on the closed drop-down (Up, Down, Home, End,
//   the first letters of an entry) takes the focus as the list's current
//   item does, so the reader says the entry now held; an entry chosen in
//   the open list is said as the focus comes back to the drop-down;
// - its list opening and closing, as its "expanded" state.
// Called for each drop-down a reader reads; calling again for the same one
// changes nothing. What it sets up ends with the drop-down.
void tellChoiceChanges(QComboBox* box);

} // namespace norvelle
