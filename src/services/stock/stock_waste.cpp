/*
 * Records wasted stock and lists it. One recordWaste call writes three things through the same
 * session: the waste row, a ledger movement with the quantity negated, and an audit entry. The row
 * and the movement are both priced from a single unit-cost read. watchWaste gives the tenant's
 * recent rows as a live list.
 */
#include "services/stock/stock_waste.h"

#include "services/stock/stock_adjustments.h"
#include "services/stock/stock_audit.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_warehouses.h"

namespace norvelle::stock {

namespace {
const QString kWasteEntity = QStringLiteral("waste");
constexpr int kWasteListLimit = 300;
} // namespace

void recordWaste(db::Session& s, const StockJob& job, const QString& costingMethod, const QString& materialId,
                 const std::optional<QString>& notes, const QString& reason, const std::optional<QString>& userId,
                 const QString& warehouseId, double quantity)
{
    // Both checks run before any write, so a rejected call leaves nothing behind.
    requireMovedQuantity(quantity);
    requireWarehouse(s, job, warehouseId);
    // Read once and shared by the waste row and the movement so the two agree; for example, 2
    // units at a unit cost of 3.5 give the row a cost of 7.
    const std::optional<double> unitCost = currentUnitCost(s, job.db, materialId, costingMethod);
    const QString wasteId = job.newId();
    auto row = LocalRsWasteCompanion::insert(wasteId, materialId, warehouseId, quantity, reason, job.now);
    row.beneficiaryId = job.scope.stamp();
    row.cost = unitCost ? std::optional(*unitCost * quantity) : std::nullopt;
    row.notes = notes;
    row.createdBy = userId;
    s.insert(row);
    // The movement takes the quantity negated and points back to the waste row through wasteId,
    // which is also the audit entity id.
    writeMovement(s, job,
                  {.materialId = materialId,
                   .referenceType = RsReferenceType::waste,
                   .movementType = RsMovementType::waste,
                   .unitCost = unitCost,
                   .warehouseId = warehouseId,
                   .quantity = -quantity,
                   .notes = reason,
                   .referenceId = wasteId,
                   .userId = userId});
    // The audit detail is the formatted quantity followed by the reason in parentheses, for
    // example "2 (spoiled)".
    writeAudit(s, job,
               {userId, RsAuditAction::wasteRecorded, kWasteEntity, wasteId, std::nullopt,
                auditNumber(quantity) + QStringLiteral(" (") + reason + QStringLiteral(")")});
}

RsLiveRows<LocalRsWasteData> watchWaste(AppDatabase& db, const StockScope& scope)
{
    auto& t = db.localRsWaste();
    return db::watch(db, db::select(t)
                             .where(scope.limit(t.beneficiaryId))
                             .orderBy({t.wasteDate.desc()})
                             .limit(kWasteListLimit));
}

} // namespace norvelle::stock
