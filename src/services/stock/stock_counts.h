#pragma once

#include "services/stock/stock_operation_records.h"
#include "services/stock/stock_scope.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

namespace stock {

// Every active material of the tenant by name, with what the warehouse held
// of it at the limit (0 without movements).
std::vector<RsCountRow> countSheet(db::Session& s, const StockJob& job, const QString& warehouseId,
                                   const QDateTime& until);

// The counted quantities as the count records them: each material once,
// at its last quantity, in the order first given. Throws RsArgumentError
// for a quantity that is negative or not finite, before anything is written.
std::vector<RsCountedQuantity> checkedCount(const std::vector<RsCountedQuantity>& counted);

// Records the approved count of one of the tenant's warehouses: per counted
// material its item with the quantity the ledger held at the count date
// and the unit cost now, and, where the two differ, a "COUNT_ADJUSTMENT"
// of counted − held dated then; then the audit entry. Run it as one
// transaction, on quantities from checkedCount. Returns the count's id.
QString approveCount(db::Session& s, const StockJob& job, const QString& costingMethod,
                     const std::vector<RsCountedQuantity>& counted, const QDateTime& countDate,
                     const std::optional<QString>& userId, const QString& warehouseId);

} // namespace stock

} // namespace norvelle
