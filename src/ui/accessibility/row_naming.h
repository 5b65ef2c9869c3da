#pragma once

#include <QString>

class QWidget;

namespace norvelle {

// Names each button in a table row's cell by what it does and the row it
// does it to ("تعديل: دقيق", "عرض البنود: INV-3"), so that a reader moving
// from button to button hears which row each acts on; its tooltip keeps
// the short name the eye needs beside the row. Naming a cell's buttons
// again names them afresh for the row given.
void nameButtonsForRow(QWidget* cell, const QString& row);

} // namespace norvelle
