#pragma once

#include "services/stock/stock_operation_records.h"
#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

namespace stock {

// Throws RsArgumentError for an invoice that cannot be posted at `now`
// whatever the materials say: no lines, a number that is not finite, a
// negative discount, tax or line total, a discount above the subtotal, or a
// date before kRsFirstPurchaseDay or after rsLastPurchaseDay(now). Call it
// before anything is written.
void checkPurchase(const RsPurchaseInput& purchase, const QDateTime& now);

// Posts a checked invoice: the header, per line its item, its "PURCHASE"
// movement at the line's net unit cost and the material's new weighted
// average, then the audit entry. Run it as one transaction: a line with an
// unknown material, a unit of another family or a quantity not above 0
// throws and undoes the lines before it. Returns the purchase's id.
QString createPurchase(db::Session& s, const StockJob& job, const RsPurchaseInput& purchase,
                       const std::optional<QString>& userId);

// Takes each line's stock back out at the line's cost and its share out of
// the material's average, and marks the purchase voided; a voided one is
// left as it is. Throws RsArgumentError for a purchase the tenant does not
// have. Run it as one transaction.
void voidPurchase(db::Session& s, const StockJob& job, const QString& purchaseId, const std::optional<QString>& userId);

std::vector<LocalRsPurchaseItem> purchaseItems(db::Session& s, AppDatabase& db, const QString& purchaseId);

// The tenant's latest 200 purchases, voided ones too, newest first.
RsLiveRows<LocalRsPurchase> watchPurchases(AppDatabase& db, const StockScope& scope);

} // namespace stock

} // namespace norvelle
