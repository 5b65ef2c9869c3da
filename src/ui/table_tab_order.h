#pragma once

#include <QModelIndex>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace norvelle {

// A table's place in the keyboard's order. The toolkit's tables move from
// cell to cell on Tab and wrap round at their end, and a key that a cell's
// button leaves unused reaches the table: Tab on a row's button never left
// the table. Here Tab goes from what precedes the table through the
// controls in the cells (a row's buttons) of the rows in view, row after row
// and in each row in reading order, on to what follows, as it does past any
// other control; Ctrl+Tab and Ctrl+Shift+Tab leave the table at once,
// forwards and backwards. A table of thousands of rows is thus a few stops,
// not thousands: the arrows up and down go from a row's button to the same
// one of the row above or below, Page Up and Page Down a screenful of rows
// further, and Home and End (with Ctrl or without) to the first row and the
// last, the table scrolling to it, so every row is reached by keys. The
// table's current cell is the one whose control has the keys. Rows put in,
// taken away, scrolled into view, and cells whose widgets are made later
// keep that order. Every other key a cell leaves unused (Escape, the
// function keys) goes on to the page as from any other control. Call once
// the view has its model; the order lives as long as the view.
//
// cellAt gives the widget of a cell, made when its row has not been on
// screen yet; without it a cell has the widget the view holds.
void tabThroughCells(QAbstractItemView* view, std::function<QWidget*(const QModelIndex&)> cellAt = {});

} // namespace norvelle
