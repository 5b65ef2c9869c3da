#pragma once

#include "database/tables.h"

#include <QString>

#include <vector>

namespace norvelle {

// The order of dining tables on the floor. A number that reads as a whole
// decimal number ("7", "007", "-3", any length) comes first, by its value;
// every other text comes after, by character codes. Equal values ("7" and
// "007") fall back to the text, so the order is strict and total whatever
// the numbers hold.
bool tableNumberLess(const QString& a, const QString& b);

// The rows in that order; rows with the same number keep their order.
void sortTablesByNumber(std::vector<LocalTable>& tables);

} // namespace norvelle
