#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>

namespace norvelle {

namespace stock {

// Records an expense dated now with its audit entry. Throws
// RsArgumentError for an amount that is negative or not finite. Run it as
// one transaction.
void addExpense(db::Session& s, const StockJob& job, const QString& category, const std::optional<QString>& description,
                const std::optional<QString>& userId, double amount);

// Voids the tenant's expense with its audit entry; one already voided is
// left as it is and audited no further. Throws RsArgumentError for an
// expense the tenant does not have. Run it as one transaction.
void voidExpense(db::Session& s, const StockJob& job, const QString& expenseId, const std::optional<QString>& userId);

// The tenant's latest 300 expenses, voided ones too, newest first.
RsLiveRows<LocalRsExpense> watchExpenses(AppDatabase& db, const StockScope& scope);

} // namespace stock

} // namespace norvelle
