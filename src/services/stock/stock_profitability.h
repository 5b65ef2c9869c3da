#pragma once

#include "services/stock/stock_analytics_records.h"
#include "services/stock/stock_period.h"
#include "services/stock/stock_scope.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace norvelle {

namespace stock {

// Every product of the tenant sold in the period or having a recipe,
// highest revenue first: its sales in the base currency, the cost of what
// they consumed, and the cost of a portion of its recipe valid at `now` at
// the current unit costs. Products are priced from one load of the recipes,
// their lines, the materials and the unit costs.
std::vector<RsProfitRow> productProfitability(db::Session& s, AppDatabase& db, const StockScope& scope,
                                              const QString& costingMethod, const RsPeriod& period,
                                              const QDateTime& now);

// The dashboard of the period; the lists come from productProfitability.
RsDashboard dashboard(db::Session& s, AppDatabase& db, const StockScope& scope, const QString& costingMethod,
                      const RsPeriod& period, const QDateTime& now);

// Active materials of the tenant at or below either of their stock levels,
// over every warehouse.
int lowStockCount(db::Session& s, AppDatabase& db, const StockScope& scope);

} // namespace stock

} // namespace norvelle
