#pragma once

#include "services/stock/stock_analytics_records.h"
#include "services/stock/stock_period.h"
#include "services/stock/stock_scope.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// Quantities by material id, in base units.
using RsQuantityMap = QHash<QString, double>;

namespace stock {

// The cost of the consumption the period's sales booked and did not give
// back (a consumption without a cost counts 0), of the tenant.
double consumptionCost(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period);
// The same per product id.
QHash<QString, double> consumptionCostByProduct(db::Session& s, AppDatabase& db, const StockScope& scope,
                                                const RsPeriod& period);

// The period's consumption per material, by material name; a material
// without its row reads "؟" in "g".
std::vector<RsUsageRow> theoreticalUsage(db::Session& s, AppDatabase& db, const StockScope& scope,
                                         const RsPeriod& period, const RsUsageFilter& filter);

// What counts show each material was used: for each warehouse and material
// the period's last approved count, against the stock before the period and
// what arrived or left by purchase, transfer, adjustment, return or
// production up to that count; warehouses added up.
RsUsageMap actualUsage(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period,
                       const std::optional<QString>& warehouseId, const std::optional<QString>& materialId);

// The period's recorded waste per material.
RsQuantityMap wasteQuantities(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period,
                              const std::optional<QString>& warehouseId);

// Actual against theoretical usage per material, largest cost difference
// first; actual costs at the current unit costs by the costing method.
std::vector<RsVarianceRow> variance(db::Session& s, AppDatabase& db, const StockScope& scope,
                                    const QString& costingMethod, const RsPeriod& period, const RsUsageFilter& filter);

} // namespace stock

} // namespace norvelle
