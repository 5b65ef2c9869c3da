#pragma once

#include <QString>

namespace norvelle {

// An amount of a shift's cash as the shift's dialogs show it ("50.00 ج").
QString shiftAmount(double amount);
// What a cashier is told once a shift opened or closed, with the cash it
// opened or closed with.
QString shiftOpenedText(double openingBalance);
QString shiftClosedText(double closingBalance);

} // namespace norvelle
