#pragma once

namespace norvelle {

// How a screen reader reads the item views that no reading of the kit was
// given for (exposeItems): the calendar of a date field, the files of the
// system's file dialog. They are read as the kit reads its own views, which
// answer for a row or column that is not there and count the rows under
// the view's root (the toolkit's own reading crashed the program when a
// reader asked the extent of a cell in a table's last row, or of a row of
// a list shown under a folder), and an item is pressed as a click on it
// presses it: a calendar's day is chosen so. A tree is read as the table
// of its first rows, under its header: the program's one tree (the file
// dialog's) never opens a row. A drop-down's opened list keeps the
// toolkit's reading, which names the drop-down as its parent. Call once
// the application exists; calling again changes nothing.
void readItemViewsSafely();

} // namespace norvelle
