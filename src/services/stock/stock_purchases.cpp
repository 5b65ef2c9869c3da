/*
 * Validates, posts and voids purchase invoices. createPurchase checks the input and then writes
 * the header. For each line it converts the quantity to the base unit, works out a unit cost net
 * of the discount, writes the item and a ledger movement, and feeds the running average through
 * RsAverageCostUpdate. voidPurchase writes an opposite movement per item, restates each affected
 * material's average cost and then marks the header voided. A purchase already voided returns
 * without writing anything.
 */
#include "services/stock/stock_purchases.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/rs_units.h"
#include "services/stock/stock_audit.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_warehouses.h"

#include <algorithm>
#include <cmath>

namespace norvelle::stock {

namespace {

// Audit entity name used for purchases.
const QString kPurchaseEntity = QStringLiteral("purchase");
// Status value that marks a header as voided.
const QString kPurchaseVoided = QStringLiteral("voided");
const QString kPurchaseVoidNote = QStringLiteral("إلغاء فاتورة شراء");
// Row cap of the live purchase list.
constexpr int kPurchaseListLimit = 200;

// Sum of the line totals before the discount and the tax.
double purchaseSubtotal(const RsPurchaseInput& purchase)
{
    double subtotal = 0.0;
    for (const RsPurchaseLine& line : purchase.lines)
        subtotal += line.lineTotal;
    return subtotal;
}

// The base-unit quantity of a line; throws for a unit of another family.
double purchaseLineBaseQuantity(const RsPurchaseLine& line, const LocalRsMaterial& material)
{
    // For example, 3 packages of a material packed in 1000 g give 3000 base units.
    if (line.unit == RsUnits::package)
        return material.packageQuantity * line.quantity;
    // Any other unit must belong to the material's base-unit family, and its factor converts it.
    if (RsUnits::family(line.unit) != material.baseUnit)
        throw RsArgumentError(rsUnitMismatchText(line.unit, material.name, material.baseUnit));
    return RsUnits::factor(line.unit) * line.quantity;
}

} // namespace

void checkPurchase(const RsPurchaseInput& purchase, const QDateTime& now)
{
    if (purchase.lines.empty())
        throw RsArgumentError(kRsNoPurchaseLinesText);
    // The finiteness checks come first, so the range comparisons below never meet NaN or infinity.
    bool finite = std::isfinite(purchase.discount) && std::isfinite(purchase.tax);
    for (const RsPurchaseLine& line : purchase.lines)
        finite = finite && std::isfinite(line.quantity) && std::isfinite(line.lineTotal);
    if (!finite)
        throw RsArgumentError(kRsInvalidNumberText);
    if (!purchase.date.isValid())
        throw RsArgumentError(kRsInvalidDateText);
    // A mistyped year would file the stock under a day nobody looks at.
    const QDate day = purchase.date.toLocalTime().date();
    // The upper bound is the day after `now` in local time; a date in 2019 throws.
    if (day < kRsFirstPurchaseDay || day > rsLastPurchaseDay(now))
        throw RsArgumentError(rsPurchaseDateRangeText(kRsFirstPurchaseDay, rsLastPurchaseDay(now)));
    // Beyond the largest number, a total would be absurd or not finite at all.
    for (const RsPurchaseLine& line : purchase.lines) {
        if (line.lineTotal < 0.0 || !rsNumberInRange(line.lineTotal))
            throw RsArgumentError(kRsInvalidLineTotalText);
        if (!rsNumberInRange(line.quantity))
            throw RsArgumentError(kRsInvalidQuantityText);
    }
    // A discount equal to the subtotal is accepted and gives lines a net cost of 0.
    if (purchase.discount < 0.0 || purchase.discount > purchaseSubtotal(purchase))
        throw RsArgumentError(kRsInvalidDiscountText);
    if (purchase.tax < 0.0 || !rsNumberInRange(purchase.tax))
        throw RsArgumentError(kRsInvalidTaxText);
}

QString createPurchase(db::Session& s, const StockJob& job, const RsPurchaseInput& purchase,
                       const std::optional<QString>& userId)
{
    // Every input check runs before the first insert.
    checkPurchase(purchase, job.now);
    requireWarehouse(s, job, purchase.warehouseId);
    const QString purchaseId = job.newId();
    const double subtotal = purchaseSubtotal(purchase);
    // The discount lowers every line's cost in proportion; the tax is paid
    // on top and never enters a unit cost.
    const double netRatio = subtotal > 0.0 ? std::clamp((subtotal - purchase.discount) / subtotal, 0.0, 1.0) : 1.0;

    auto header = LocalRsPurchasesCompanion::insert(purchaseId, purchase.date, purchase.warehouseId, job.now);
    header.beneficiaryId = job.scope.stamp();
    header.supplierId = purchase.supplierId;
    header.invoiceNumber = purchase.invoiceNumber;
    header.subtotal = subtotal;
    header.discount = purchase.discount;
    header.tax = purchase.tax;
    // For example, 100 − 20 + 5 tax = 85.
    header.total = subtotal - purchase.discount + purchase.tax;
    header.notes = purchase.notes;
    header.createdBy = userId;
    s.insert(header);

    std::vector<QString> materialIds;
    for (const RsPurchaseLine& line : purchase.lines)
        materialIds.push_back(line.materialId);
    // The average updater gets every line's material before the first movement is written and
    // takes each line through apply.
    RsAverageCostUpdate averages(s, job, std::move(materialIds));

    auto& materials = job.db.localRsMaterials();
    for (const RsPurchaseLine& line : purchase.lines) {
        // An unknown id throws after the header and any earlier lines have been inserted.
        const std::optional<LocalRsMaterial> material =
            s.getSingleOrNull(db::select(materials).where(materials.id.equals(line.materialId)));
        if (!material)
            throw RsArgumentError(kRsUnknownMaterialText);
        const double quantity = purchaseLineBaseQuantity(line, *material);
        // The negated test also rejects NaN, as well as zero and negative quantities.
        if (!(quantity > 0.0) || !rsNumberInRange(quantity))
            throw RsArgumentError(kRsInvalidQuantityText);
        // For example, a line total of 50 at a ratio of 0.8 over 2000 g gives 0.02 per g.
        const double unitCost = line.lineTotal * netRatio / quantity;
        // A price spread over a speck of the material would poison its average.
        if (!rsNumberInRange(unitCost))
            throw RsArgumentError(kRsInvalidQuantityText);

        // Stores the base quantity together with the unit and quantity as typed, the unit cost and
        // the undiscounted line total.
        auto item = LocalRsPurchaseItemsCompanion::insert(job.newId(), purchaseId, line.materialId, quantity, line.unit,
                                                          line.quantity, unitCost, line.lineTotal);
        s.insert(item);
        writeMovement(s, job,
                      {.materialId = line.materialId,
                       .referenceType = RsReferenceType::purchase,
                       .movementType = RsMovementType::purchase,
                       .unitCost = unitCost,
                       .warehouseId = purchase.warehouseId,
                       .quantity = quantity,
                       .date = purchase.date,
                       .referenceId = purchaseId,
                       .userId = userId});
        // Applied per line, so two lines of the same material both move its average.
        averages.apply(line.materialId, quantity, unitCost);
    }

    writeAudit(s, job,
               {userId, RsAuditAction::purchaseCreated, kPurchaseEntity, purchaseId, std::nullopt,
                QString::number(purchase.lines.size()) + QStringLiteral(" items")});
    return purchaseId;
}

void voidPurchase(db::Session& s, const StockJob& job, const QString& purchaseId, const std::optional<QString>& userId)
{
    auto& t = job.db.localRsPurchases();
    // Limited to the job's tenant; an unknown or foreign id throws.
    const std::optional<LocalRsPurchase> purchase =
        s.getSingleOrNull(db::select(t).where(t.id.equals(purchaseId) && job.scope.limit(t.beneficiaryId)));
    if (!purchase)
        throw RsArgumentError(kRsUnknownPurchaseText);
    // A purchase already voided returns here, so voiding it twice writes nothing more.
    if (purchase->status == kPurchaseVoided)
        return;

    const std::vector<LocalRsPurchaseItem> items = purchaseItems(s, job.db, purchaseId);
    std::vector<QString> materialIds;
    for (const LocalRsPurchaseItem& item : items) {
        // Takes the same quantity back out at its original unit cost.
        writeMovement(s, job,
                      {.materialId = item.materialId,
                       .referenceType = RsReferenceType::purchaseVoid,
                       .movementType = RsMovementType::adjustmentOut,
                       .unitCost = item.unitCost,
                       .warehouseId = purchase->warehouseId,
                       .quantity = -item.quantity,
                       .notes = kPurchaseVoidNote,
                       .referenceId = purchaseId,
                       .userId = userId});
        // Each material is collected once, so it is restated once even when it has several lines.
        if (std::find(materialIds.cbegin(), materialIds.cend(), item.materialId) == materialIds.cend())
            materialIds.push_back(item.materialId);
    }
    // A mistyped invoice, voided, must not keep poisoning the cost: the
    // average becomes what it would be had the invoice never been entered.
    for (const QString& materialId : materialIds)
        restateAverageCost(s, job, materialId);

    // The status changes only after the reversing movements and the restated costs are written.
    LocalRsPurchasesCompanion change;
    change.status = kPurchaseVoided;
    s.update(t.id.equals(purchaseId), change);
    writeAudit(s, job, {userId, RsAuditAction::purchaseVoided, kPurchaseEntity, purchaseId, std::nullopt, std::nullopt});
}

std::vector<LocalRsPurchaseItem> purchaseItems(db::Session& s, AppDatabase& db, const QString& purchaseId)
{
    auto& t = db.localRsPurchaseItems();
    // Filters by purchase id alone, with no tenant condition.
    return s.get(db::select(t).where(t.purchaseId.equals(purchaseId)));
}

RsLiveRows<LocalRsPurchase> watchPurchases(AppDatabase& db, const StockScope& scope)
{
    auto& t = db.localRsPurchases();
    // The 200 newest purchases by purchase date.
    return db::watch(db, db::select(t)
                             .where(scope.limit(t.beneficiaryId))
                             .orderBy({t.purchaseDate.desc()})
                             .limit(kPurchaseListLimit));
}

} // namespace norvelle::stock
