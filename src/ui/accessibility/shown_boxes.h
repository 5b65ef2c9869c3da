#pragma once

namespace norvelle {

// A screen reader reads every plain box of the program (a card, a row of
// fields, the widget a table's row shows its buttons in) as the toolkit
// does, but told that it shows only while some of it is in view, and, in
// a table's cell, as that cell's child (ShownWidgetAccessible): a reader
// skips a card below the fold with all it holds. A QFrame is a plain
// container too, never the "frame" of a window of its own. While a reader listens,
// boxes are taken as they are first polished, before they show (and those
// polished before, when a reader comes). Call once the application exists;
// calling again changes nothing.
void readBoxesAsShown();

} // namespace norvelle
