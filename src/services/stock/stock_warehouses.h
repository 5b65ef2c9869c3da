#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

namespace norvelle {

namespace stock {

// The name of the warehouse made on a tenant's first need.
inline const QString kMainWarehouseName = QStringLiteral("المخزن الرئيسي");

// The tenant's default warehouse: the first marked default, else the first
// of the tenant's warehouses, else a new "المخزن الرئيسي" marked default.
// "First" is by creation time, then id, so every call picks the same one.
// Run it as one transaction: the lookup and the insert then cannot
// interleave with another call's, so a tenant never gets two defaults.
QString defaultWarehouseId(db::Session& s, const StockJob& job);

// A warehouse with the trimmed name, not the default.
void addWarehouse(db::Session& s, const StockJob& job, const QString& name);

// The tenant's active warehouses by name.
RsLiveRows<LocalRsWarehouse> watchWarehouses(AppDatabase& db, const StockScope& scope);

// Throws RsArgumentError when no warehouse has the id, or it is another
// tenant's: stock moved there would be lost to every list. A warehouse
// switched off still takes movements.
void requireWarehouse(db::Session& s, const StockJob& job, const QString& warehouseId);

} // namespace stock

} // namespace norvelle
