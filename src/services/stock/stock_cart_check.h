#pragma once

#include "services/stock/stock_scope.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvelle {

// One cart line as the stock check sees it.
struct CartStockLine {
    QString productId;
    double quantity = 0.0;

    bool operator==(const CartStockLine&) const = default;
};

namespace stock {

// One text per material the cart needs more of than the warehouse holds,
// in the order the materials are first needed: "<name>: المتاح <on hand>
// والمطلوب <needed>" in the material's base unit (its id and "g" when the
// material is unknown). Each product counts with its recipe valid at the
// job's moment; a product without one needs nothing.
QStringList shortagesForCart(db::Session& s, const StockJob& job, const QString& warehouseId,
                             const std::vector<CartStockLine>& lines);

} // namespace stock

} // namespace norvelle
