#pragma once

class QWidget;

namespace norvelle {

// Scrolls each scroll area that holds the widget up or down, the innermost
// first, until the whole widget shows in the window (its top, when it is
// taller than an area): a line just added to a list, a field reached by Tab
// below the fold. As far as the area has room, a form's field comes with
// the reason it is refused under it and its label above it, and what is the
// first thing of a card with the card's title and edge above it: never
// flush at the area's edge with what names it cut off. An area around a
// list that scrolls on its own shows the whole list when it has room for it.
// A control in a table's cell (a row's button) comes with its row, the
// table scrolling within itself to it.
void scrollIntoView(QWidget* widget);
// The same once the layouts pending now are done, so that a widget just
// added or moved is scrolled to where it will stand; nothing when the widget
// is gone by then.
void scrollIntoViewOnceLaidOut(QWidget* widget);

// Scrolls each scroll area that holds both widgets up or down until the
// stretch from the top of `first` to the bottom of `last` (a form's first
// field and its save button) shows whole, or, in an area too short for it,
// until `first` does; once the layouts pending now are done.
void scrollStretchIntoViewOnceLaidOut(QWidget* first, QWidget* last);

// From now on, whatever takes the keyboard's focus inside a scroll area is
// scrolled into view, however the focus moved to it: by Tab (which the
// toolkit follows by itself), a click, the program, or a screen reader
// giving it. A focus only given back to the widget that had it (its window
// activated again once a dialog over it closed, a popup closed) scrolls
// nothing: the page stays where the wheel left it meanwhile. Calling again
// changes nothing.
void keepFocusInView();

} // namespace norvelle
