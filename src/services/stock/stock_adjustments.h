#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>

namespace norvelle {

namespace stock {

// A quantity a user moves by hand, in base units: finite and above 0, else
// RsArgumentError.
void requireMovedQuantity(double quantity);

// Moves the quantity from one of the tenant's warehouses to another at the
// material's unit cost now: a "TRANSFER_OUT" and a "TRANSFER_IN" sharing a
// new transfer id, and the audit entry. The source may go negative. Throws
// RsArgumentError for the same warehouse twice (tested first), a quantity
// not above 0 and a warehouse the tenant does not have. Run it as one
// transaction.
void transferStock(db::Session& s, const StockJob& job, const QString& costingMethod, const QString& fromWarehouseId,
                   const QString& materialId, const QString& toWarehouseId, const std::optional<QString>& userId,
                   double quantity);

// Adds (addsStock) or removes the quantity in one of the tenant's
// warehouses at the unit cost now, noting the reason, with the audit
// entry. Throws RsArgumentError for a reason empty once trimmed (tested
// first), a quantity not above 0 and a warehouse the tenant does not have.
// Run it as one transaction.
void adjustStock(db::Session& s, const StockJob& job, const QString& costingMethod, bool addsStock,
                 const QString& materialId, const QString& reason, const std::optional<QString>& userId,
                 const QString& warehouseId, double quantity);

} // namespace stock

} // namespace norvelle
