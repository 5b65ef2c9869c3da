#pragma once

#include "documents/item_names.h"

#include <QString>

namespace norvelle {

// The texts the table screens share: amounts in the base currency ("12.50 ج"),
// quantities without decimals, and an order line's sum "2 × 5.00 = 10.00".
QString tableAmountText(double amount);
QString quantityText(double quantity);
QString lineSumText(double quantity, double unitPrice);
// What a table holds as a reader hears it when the table opens: its saved
// lines counted as Arabic counts ("صنف واحد", "صنفان", "3 أصناف",
// "11 صنفًا", "100 صنف") and the amount due, as the order shows it:
// "على الطاولة 3 أصناف، المستحق 203.00 ج".
QString tableContentsText(int lines, double due);
// The product's name, "صنف محذوف" when it is no longer listed.
QString productNameIn(const ProductsById& products, const QString& productId);

} // namespace norvelle
