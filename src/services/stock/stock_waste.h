#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>

namespace norvelle {

namespace stock {

// Records the quantity as wasted in one of the tenant's warehouses: the
// waste row priced at the unit cost now (no cost without one), its
// "WASTE" movement noting the reason, and the audit entry. Throws
// RsArgumentError for a quantity not above 0 and a warehouse the tenant
// does not have. Run it as one transaction.
void recordWaste(db::Session& s, const StockJob& job, const QString& costingMethod, const QString& materialId,
                 const std::optional<QString>& notes, const QString& reason, const std::optional<QString>& userId,
                 const QString& warehouseId, double quantity);

// The tenant's latest 300 waste rows, newest first.
RsLiveRows<LocalRsWasteData> watchWaste(AppDatabase& db, const StockScope& scope);

} // namespace stock

} // namespace norvelle
