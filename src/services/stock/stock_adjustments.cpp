/*
 * Validates and writes stock movements made by hand: transfers between two of the tenant's
 * warehouses and adjustments within one. Each movement is costed at the material's current unit
 * cost and followed by an audit entry in the same session.
 */
#include "services/stock/stock_adjustments.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_audit.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_operation_records.h"
#include "services/stock/stock_warehouses.h"

#include <cmath>

namespace norvelle::stock {

namespace {
const QString kTransferEntity = QStringLiteral("transfer");
const QString kAdjustedMaterialEntity = QStringLiteral("material");
} // namespace

void requireMovedQuantity(double quantity)
{
    // Written as !(quantity > 0.0) so that NaN, for which every comparison is false, is refused as
    // well. rsNumberInRange also caps the quantity at 1e12.
    if (!(quantity > 0.0) || !rsNumberInRange(quantity))
        throw RsArgumentError(kRsInvalidQuantityText);
}

void transferStock(db::Session& s, const StockJob& job, const QString& costingMethod, const QString& fromWarehouseId,
                   const QString& materialId, const QString& toWarehouseId, const std::optional<QString>& userId,
                   double quantity)
{
    // This is compared before any database read, so the same id twice fails even when that
    // warehouse does not exist.
    if (fromWarehouseId == toWarehouseId)
        throw RsArgumentError(kRsSameWarehouseText);
    requireMovedQuantity(quantity);
    requireWarehouse(s, job, fromWarehouseId);
    requireWarehouse(s, job, toWarehouseId);
    // The cost is read once and shared by both legs, so the out and in movements carry the same
    // unit cost, possibly none.
    const std::optional<double> unitCost = currentUnitCost(s, job.db, materialId, costingMethod);
    const QString transferId = job.newId();
    RsMovement out{.materialId = materialId,
                   .referenceType = RsReferenceType::transfer,
                   .movementType = RsMovementType::transferOut,
                   .unitCost = unitCost,
                   .warehouseId = fromWarehouseId,
                   .quantity = -quantity,
                   .referenceId = transferId,
                   .userId = userId};
    writeMovement(s, job, out);
    // The in leg copies the out leg's material, reference, cost and user, changing only its type,
    // warehouse and sign.
    RsMovement in = out;
    in.movementType = RsMovementType::transferIn;
    in.warehouseId = toWarehouseId;
    in.quantity = quantity;
    writeMovement(s, job, in);
    writeAudit(s, job,
               {userId, RsAuditAction::stockTransferred, kTransferEntity, transferId, std::nullopt,
                auditNumber(quantity)});
}

void adjustStock(db::Session& s, const StockJob& job, const QString& costingMethod, bool addsStock,
                 const QString& materialId, const QString& reason, const std::optional<QString>& userId,
                 const QString& warehouseId, double quantity)
{
    // trimmed() makes a reason of spaces only count as empty.
    if (reason.trimmed().isEmpty())
        throw RsArgumentError(kRsAdjustmentReasonText);
    requireMovedQuantity(quantity);
    requireWarehouse(s, job, warehouseId);
    writeMovement(s, job,
                  {.materialId = materialId,
                   .referenceType = RsReferenceType::adjustment,
                   .movementType = addsStock ? RsMovementType::adjustmentIn : RsMovementType::adjustmentOut,
                   .unitCost = currentUnitCost(s, job.db, materialId, costingMethod),
                   .warehouseId = warehouseId,
                   .quantity = addsStock ? quantity : -quantity,
                   .notes = reason,
                   .userId = userId});
    // Removing 3 with reason "broken" records "-3.0 (broken)", since auditNumber always shows a
    // fraction.
    const QString change = (addsStock ? QStringLiteral("+") : QStringLiteral("-")) + auditNumber(quantity)
                           + QStringLiteral(" (") + reason + QStringLiteral(")");
    writeAudit(s, job, {userId, RsAuditAction::stockAdjusted, kAdjustedMaterialEntity, materialId, std::nullopt, change});
}

} // namespace norvelle::stock
