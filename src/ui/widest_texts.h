#pragma once

#include <utility>
#include <vector>

class QAbstractItemModel;
class QFont;

namespace norvelle {

// The rows whose texts in the column read the widest in the font, found over
// every row of the model without laying any row out: a column as wide as
// the first one's text shows every row's text whole. Each text's width is
// first reckoned from its letters' widths, each letter measured once; the
// few texts that reckon the widest are then measured as drawn (joined
// letters and all), so a list of tens of thousands of rows is gone through
// in a few milliseconds. Gives up to `count` rows with their widths as
// drawn, the widest first (the higher row first among equals); none when
// the model has no row.
struct MeasuredRow {
    int width;
    int row;
};
std::vector<MeasuredRow> widestRows(const QAbstractItemModel& model, int column, const QFont& font, int count);

} // namespace norvelle
