#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace norvelle {

// Names each button in a table row's cell by what it does and the row it
// does it to ("تعديل: دقيق", "عرض البنود: INV-3"), so that a reader moving
// from button to button hears which row each acts on; its tooltip keeps
// the short name the eye needs beside the row. Naming a cell's buttons
// again names them afresh for the row given.
void nameButtonsForRow(QWidget* cell, const QString& row);

// What names a row of the texts shown in its cells: the text of its naming
// column, or, where that cell says nothing ("-" for an invoice without a
// number), the row's texts that say something, one after another.
QString rowNameOf(const QStringList& texts, int nameColumn);

} // namespace norvelle
