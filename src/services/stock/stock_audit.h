#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>

namespace norvelle {

// The actions the stock audit trail records, as stored in action.
namespace RsAuditAction {
inline const QString materialCreated = QStringLiteral("Material created");
inline const QString materialCostChanged = QStringLiteral("Material cost changed");
inline const QString purchaseCreated = QStringLiteral("Purchase created");
inline const QString purchaseVoided = QStringLiteral("Purchase voided");
inline const QString stockTransferred = QStringLiteral("Stock transferred");
inline const QString stockAdjusted = QStringLiteral("Stock adjusted");
inline const QString wasteRecorded = QStringLiteral("Waste recorded");
inline const QString inventoryCounted = QStringLiteral("Inventory counted");
inline const QString recipeCreated = QStringLiteral("Recipe created");
inline const QString recipeVersionCreated = QStringLiteral("Recipe version created");
inline const QString recipeChanged = QStringLiteral("Recipe changed");
inline const QString expenseCreated = QStringLiteral("Expense created");
inline const QString expenseVoided = QStringLiteral("Expense voided");
} // namespace RsAuditAction

struct RsAuditEntry {
    std::optional<QString> userId;
    QString action;
    QString entityType;
    std::optional<QString> entityId;
    std::optional<QString> oldValue;
    std::optional<QString> newValue;
};

namespace stock {

// Appends one entry to the audit trail, stamped with the job's tenant and
// moment. Runs in the caller's transaction, so an operation and its entry
// are written together or not at all.
void writeAudit(db::Session& s, const StockJob& job, const RsAuditEntry& entry);

// A number as the audit trail writes it: the shortest text that reads back
// as the same double, always with a fractional part (2 gives "2.0", 2.5
// "2.5"); an absent value gives "null".
QString auditNumber(std::optional<double> value);

} // namespace stock

} // namespace norvelle
