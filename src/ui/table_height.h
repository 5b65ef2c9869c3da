#pragma once

#include <QHeaderView>
#include <QTableView>

class QWidget;

namespace norvelle {

// The height a table takes to show rows of this height in all (the sum of
// their heights) under its header, with its frame and, when its columns are
// wider than its room, the scroll bar under them.
int tableHeightFor(const QTableView* table, int rowsHeight);

// Whether the table stands whole, as tall as all its rows. A table scrolls
// within itself only where nothing around it scrolls; inside an area that
// scrolls as a whole (a page that scrolls, a dialog's content) a table that
// scrolled too would be a scroll bar inside another. A list that may grow
// long therefore stands in a page that fills the room (PageFrame's Fill,
// Panes), where it is never taller than the window.
bool standsWhole(const QWidget* table);

// The least height of a table that asks to be as tall as its rows: all of
// them where it stands whole, else its header and its first rows, as many
// as it has up to `rows`.
int leastTableHeight(const QTableView* table, int rows);

// The rows a table keeps in view, however little room there is.
inline constexpr int kLeastTableRows = 1;

// A table (a QTableView or one derived from it) that asks to be as tall as
// its rows and scrolls within itself when it is given less, keeping its
// header and first row at the least (or all its rows, standing whole).
template <typename Table>
class RowsTallTable : public Table {
public:
    using Table::Table;

    QSize sizeHint() const override
    {
        QSize hint = Table::sizeHint();
        hint.setHeight(tableHeightFor(this, this->verticalHeader()->length()));
        return hint;
    }

    QSize minimumSizeHint() const override
    {
        QSize least = Table::minimumSizeHint();
        least.setHeight(leastTableHeight(this, kLeastTableRows));
        return least;
    }
};

} // namespace norvelle
