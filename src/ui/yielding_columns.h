#pragma once

#include <QList>

#include <vector>

class QTableView;

namespace norvelle {

// How a table shares out its width when its columns, at the widths their
// texts ask for, are wider than the room there is: the yielding columns
// give up the excess, each in proportion to its width, so that the figures
// and a row's buttons stay in view. The first yielding column is the row's
// name: it gives way only down to a readable width (about twelve letters);
// the others (an address, a note, a code) down to a few letters; none gets
// narrower than its title. Past that the table scrolls sideways. A column
// narrower than its least keeps its own width.
//
// natural: each column's wish; room: the table's width. Gives each column's
// width.
std::vector<int> yieldingColumnWidths(const QTableView* table, const std::vector<int>& natural,
                                      const QList<int>& yielding, int room);

} // namespace norvelle
