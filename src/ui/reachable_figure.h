#pragma once

#include <QString>

class QLabel;

namespace norvelle {

// Makes a figure a stop of the keyboard that a reader hears as the whole
// line it ends ("name: figure"): Tab reaches it, the pane around it scrolls
// it into view (as it does whatever takes the focus) and the theme shows
// where the keys are. Naming it again with the same line tells a reader
// nothing. The caption shown beside it, when given, becomes its label: a
// reader that reads a whole dialog aloud says the line once, not the
// caption a second time on its own.
void reachFigure(QLabel* figure, const QString& line, QLabel* caption = nullptr);

} // namespace norvelle
