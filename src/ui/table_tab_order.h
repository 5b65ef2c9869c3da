#pragma once

class QAbstractItemView;

namespace norvelle {

// A table's place in the keyboard's order. The toolkit's tables move from
// cell to cell on Tab and wrap round at their end, and a key that a cell's
// button leaves unused reaches the table: Tab on a row's button never left
// the table. Here Tab goes from what precedes the table through the
// controls in its cells (a row's buttons), row after row and in each row
// in reading order, on to what follows, as it does past any other control;
// Ctrl+Tab and Ctrl+Shift+Tab leave the table at once, forwards and
// backwards. Rows put in, taken away, and cells whose widgets are made
// later keep that order. Every other key a cell leaves unused (Escape, the
// function keys) goes on to the page as from any other control. Call once
// the view has its model; the order lives as long as the view.
void tabThroughCells(QAbstractItemView* view);

} // namespace norvelle
