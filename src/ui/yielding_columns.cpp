#include "ui/yielding_columns.h"

#include "ui/eliding_header.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <numeric>

namespace norvelle {

namespace {

// Letters a name keeps before its table scrolls sideways instead, and
// letters any other yielding text keeps.
constexpr int kNameLetters = 12;
constexpr int kOtherLetters = 4;
// What a cell takes around its text besides the focus frame.
constexpr int kCellPadding = 8;

// The width at which a column's header shows its title whole: the kit's
// header says so by the measure it cuts titles by; a plain header draws
// them whole at its own size hint.
int titleWidth(const QTableView* table, int column)
{
    const QHeaderView* header = table->horizontalHeader();
    if (header->isHidden() || !header->model())
        return 0;
    if (const auto* eliding = dynamic_cast<const ElidingHeader*>(header))
        return eliding->titleWidth(column);
    return std::max(0, header->sectionSizeHint(column));
}

} // namespace

std::vector<int> yieldingColumnWidths(const QTableView* table, const std::vector<int>& natural,
                                      const QList<int>& yielding, int room)
{
    std::vector<int> width = natural;
    const int columns = int(natural.size());
    const int total = std::accumulate(natural.begin(), natural.end(), 0);
    int yieldingTotal = 0;
    for (int column : yielding)
        if (column >= 0 && column < columns)
            yieldingTotal += natural[size_t(column)];
    const int excess = total - room;
    if (excess <= 0 || yieldingTotal <= 0)
        return width;
    const int letter = table->fontMetrics().averageCharWidth();
    const int padding = 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + kCellPadding;
    const auto leastOf = [&](int column) {
        const int letters = column == yielding.front() ? kNameLetters : kOtherLetters;
        // Its title stays whole: cut to "ا…", no column can be told from another.
        return std::min(natural[size_t(column)], std::max(letter * letters + padding, titleWidth(table, column)));
    };
    int widest = -1;
    for (int column : yielding) {
        if (column < 0 || column >= columns)
            continue;
        const int own = natural[size_t(column)];
        width[size_t(column)] = std::max(leastOf(column), own - int(qint64(excess) * own / yieldingTotal));
        if (widest < 0 || width[size_t(column)] > width[size_t(widest)])
            widest = column;
    }
    // What rounding and the least widths left over comes off the widest.
    const int over = std::accumulate(width.begin(), width.end(), 0) - room;
    if (over > 0 && widest >= 0)
        width[size_t(widest)] = std::max(leastOf(widest), width[size_t(widest)] - over);
    return width;
}

} // namespace norvelle
