#pragma once

#include "services/stock/stock_analytics_records.h"
#include "services/stock/stock_fifo.h"
#include "services/stock/stock_scope.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

namespace stock {

// Every active material of the tenant by name with its stock in the
// warehouse (none: all), its unit cost and the value of that stock.
std::vector<RsStockRow> stockReport(db::Session& s, AppDatabase& db, const StockScope& scope,
                                    const QString& costingMethod, const std::optional<QString>& warehouseId);

// Whether a stock row is at or below either of its material's levels.
bool isLowStock(const RsStockRow& row);

} // namespace stock

} // namespace norvelle
