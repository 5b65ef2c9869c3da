/*
 * Prepares count sheets and approves physical counts against the ledger. The sheet pairs each
 * material with its stock in the warehouse up to a moment. checkedCount rejects bad quantities and
 * merges repeated materials. approveCount writes the count header, then one item per entry holding
 * the theoretical stock at the count date and the unit cost, plus an adjustment movement wherever
 * counted and held differ beyond the tolerance, and ends with an audit record.
 */
#include "services/stock/stock_counts.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_audit.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_materials.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_warehouses.h"

#include <QHash>

#include <cmath>

namespace norvelle::stock {

namespace {
const QString kCountEntity = QStringLiteral("count");
// Differences below this are rounding in the sums, not stock found or lost.
constexpr double kCountTolerance = 1e-9;
} // namespace

std::vector<RsCountRow> countSheet(db::Session& s, const StockJob& job, const QString& warehouseId,
                                   const QDateTime& until)
{
    RsStockFilter filter;
    filter.warehouseId = warehouseId;
    filter.until = until;
    // A material absent from this map reads as 0 below.
    const RsStockMap onHand = stockMap(s, job.db, job.scope, filter);
    std::vector<LocalRsMaterial> active = materials(s, job.db, job.scope, true);
    std::vector<RsCountRow> sheet;
    sheet.reserve(active.size());
    for (LocalRsMaterial& material : active) {
        const double held = onHand.value(material.id, 0.0);
        // The material is moved into the row; the vector is not used afterwards.
        sheet.push_back({std::move(material), held});
    }
    return sheet;
}

std::vector<RsCountedQuantity> checkedCount(const std::vector<RsCountedQuantity>& counted)
{
    std::vector<RsCountedQuantity> once;
    QHash<QString, std::size_t> position;
    for (const RsCountedQuantity& entry : counted) {
        // Zero is a valid count; only negative or out-of-range quantities are rejected.
        if (!rsNumberInRange(entry.quantity) || entry.quantity < 0.0)
            throw RsArgumentError(kRsInvalidQuantityText);
        // Counting a material twice would adjust it twice.
        const auto found = position.constFind(entry.materialId);
        if (found != position.constEnd()) {
            // The last quantity wins while the first position stays: A=3, B=1, A=5 gives A=5, B=1.
            once[*found].quantity = entry.quantity;
            continue;
        }
        position.insert(entry.materialId, once.size());
        once.push_back(entry);
    }
    return once;
}

QString approveCount(db::Session& s, const StockJob& job, const QString& costingMethod,
                     const std::vector<RsCountedQuantity>& counted, const QDateTime& countDate,
                     const std::optional<QString>& userId, const QString& warehouseId)
{
    // The warehouse is checked before anything is written.
    requireWarehouse(s, job, warehouseId);
    const QString countId = job.newId();
    auto header = LocalRsCountsCompanion::insert(countId, warehouseId, countDate);
    header.beneficiaryId = job.scope.stamp();
    header.createdBy = userId;
    s.insert(header);

    RsStockFilter filter;
    filter.warehouseId = warehouseId;
    // Bounding by the count date makes "theoretical" the stock as it stood when counted, not as it
    // stands now.
    filter.until = countDate;
    std::vector<QString> materialIds;
    materialIds.reserve(counted.size());
    for (const RsCountedQuantity& entry : counted)
        materialIds.push_back(entry.materialId);
    filter.materialIds = std::move(materialIds);
    const RsStockMap held = stockMap(s, job.db, job.scope, filter);
    // Costs are read once for all counted materials, before any movement of this count is written.
    const RsUnitCosts unitCosts = currentUnitCosts(s, job.db, *filter.materialIds, costingMethod);

    for (const RsCountedQuantity& entry : counted) {
        const double theoretical = held.value(entry.materialId, 0.0);
        const std::optional<double> unitCost = unitCosts.value(entry.materialId);
        auto item = LocalRsCountItemsCompanion::insert(job.newId(), countId, entry.materialId, theoretical,
                                                       entry.quantity);
        item.unitCost = unitCost;
        s.insert(item);
        // Counted 7 against 9.5 held gives -2.5, a movement that lowers stock to match the count.
        const double difference = entry.quantity - theoretical;
        if (std::abs(difference) > kCountTolerance) {
            writeMovement(s, job,
                          {.materialId = entry.materialId,
                           .referenceType = RsReferenceType::count,
                           .movementType = RsMovementType::countAdjustment,
                           .unitCost = unitCost,
                           .warehouseId = warehouseId,
                           .quantity = difference,
                           .date = countDate,
                           .referenceId = countId,
                           .userId = userId});
        }
    }

    // The text counts the entries as given, so a repeated material is counted each time.
    writeAudit(s, job,
               {userId, RsAuditAction::inventoryCounted, kCountEntity, countId, std::nullopt,
                QString::number(counted.size()) + QStringLiteral(" materials")});
    return countId;
}

} // namespace norvelle::stock
