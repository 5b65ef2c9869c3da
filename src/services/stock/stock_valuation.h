#pragma once

#include "services/stock/stock_analytics_records.h"
#include "services/stock/stock_fifo.h"
#include "services/stock/stock_recipe_records.h"
#include "services/stock/stock_scope.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

namespace stock {

// The open FIFO lots of each of these materials, over every warehouse, read
// in one pass over the ledger (not a query per material). A material
// without a lot is absent.
QHash<QString, RsFifoOpenLots> fifoOpenLots(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds);

// The current unit cost of each of these materials by the costing method,
// as currentUnitCost gives it one by one.
RsUnitCosts unitCosts(db::Session& s, AppDatabase& db, const std::vector<LocalRsMaterial>& materials,
                      const QString& costingMethod);

// Every active material of the tenant by name with its stock in the
// warehouse (none: all), its unit cost and the value of that stock.
std::vector<RsStockRow> stockReport(db::Session& s, AppDatabase& db, const StockScope& scope,
                                    const QString& costingMethod, const std::optional<QString>& warehouseId);

// Whether a stock row is at or below either of its material's levels.
bool isLowStock(const RsStockRow& row);

} // namespace stock

} // namespace norvelle
