#pragma once

#include "services/stock/stock_period.h"
#include "services/stock/stock_scope.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace norvelle {

// What a product's completed sales of a period came to.
struct RsProductSales {
    double quantity = 0.0;
    double revenue = 0.0; // in the base currency
};

namespace stock {

// The completed sales of the period (of the tenant), in the base currency.
double salesTotal(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period);

// The quantity and revenue of each product in the completed sales of the
// period, in the order the products are first met. A line counts in the
// base currency: its total times its sale's exchange rate.
std::vector<std::pair<QString, RsProductSales>> productSales(db::Session& s, AppDatabase& db, const StockScope& scope,
                                                             const RsPeriod& period);

} // namespace stock

} // namespace norvelle
