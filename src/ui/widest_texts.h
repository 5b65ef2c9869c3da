#pragma once

class QAbstractItemModel;
class QFont;

namespace norvelle {

// The row whose text in the column reads the widest in the font, found over
// every row of the model without laying any row out: a column as wide as
// that row's text shows every row's text whole. Each text's width is first
// reckoned from its letters' widths, each letter measured once; the few
// texts that reckon the widest are then measured as drawn (joined letters
// and all), so a list of tens of thousands of rows is gone through in a few
// milliseconds. -1 when the model has no row.
int widestRow(const QAbstractItemModel& model, int column, const QFont& font);

} // namespace norvelle
