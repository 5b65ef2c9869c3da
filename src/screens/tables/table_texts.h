#pragma once

#include "documents/item_names.h"

#include <QString>

namespace norvelle {

// The texts the table screens share: amounts in the base currency ("12.50 ج"),
// quantities without decimals, and an order line's sum "2 × 5.00 = 10.00".
QString tableAmountText(double amount);
QString quantityText(double quantity);
QString lineSumText(double quantity, double unitPrice);
// The product's name, "صنف محذوف" when it is no longer listed.
QString productNameIn(const ProductsById& products, const QString& productId);

} // namespace norvelle
