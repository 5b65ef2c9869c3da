#pragma once

#include "services/stock/stock_analytics_records.h"
#include "services/stock/stock_period.h"
#include "services/stock/stock_scope.h"

#include <optional>
#include <vector>

namespace norvelle {

namespace stock {

// The tenant's newest movements the query selects, at most its limit (none
// below 0); rows of one date newest written first.
RsCappedList<LocalRsMovement> movements(db::Session& s, AppDatabase& db, const StockScope& scope,
                                        const RsMovementQuery& query);

// The tenant's newest audit entries, at most kRsAuditLogLimit.
RsCappedList<LocalRsAuditData> auditLog(db::Session& s, AppDatabase& db, const StockScope& scope);

// The period's waste, newest first, in one warehouse and of one material
// when given.
std::vector<LocalRsWasteData> wasteRows(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period,
                                        const std::optional<QString>& warehouseId,
                                        const std::optional<QString>& materialId);

// The recorded waste's cost in the period (a waste without a cost counts 0).
double wasteCost(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period);

// The value of the period's count adjustments: what a count found missing
// lowers it; an adjustment without a cost counts 0.
double countVariance(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period);

// The period's posted expenses, oldest first.
std::vector<LocalRsExpense> expensesInRange(db::Session& s, AppDatabase& db, const StockScope& scope,
                                            const RsPeriod& period);

// Every purchase of the period, voided ones too, newest first, in one
// warehouse when given; no cap.
std::vector<LocalRsPurchase> purchasesInRange(db::Session& s, AppDatabase& db, const StockScope& scope,
                                              const RsPeriod& period, const std::optional<QString>& warehouseId);

} // namespace stock

} // namespace norvelle
