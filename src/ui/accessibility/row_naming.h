#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace norvelle {

// Names each button in a table row's cell by what it does and the row it
// does it to ("تعديل: دقيق، 12.00 ج", "عرض البنود: INV-3"), so that a
// reader moving from button to button hears which row each acts on; its
// tooltip keeps the short name the eye needs beside the row. Naming a cell's buttons
// again names them afresh for the row given.
void nameButtonsForRow(QWidget* cell, const QString& row);

// What names a row of the texts shown in its cells: the texts of its naming
// columns that say something, one after another ("دقيق، 12.00 ج"), or,
// where the first of them says nothing ("-" for an invoice without a
// number), all the row's texts that say something.
QString rowNameOf(const QStringList& texts, const QList<int>& nameColumns);

} // namespace norvelle
