#include "services/stock/stock_ledger.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <cmath>

namespace norvelle::stock {

namespace {

// How FIFO reads a movement.
enum class FifoRole { Lot, Consumption, Return, Other };

FifoRole fifoRoleOf(QByteArrayView type)
{
    static const QByteArray purchase = RsMovementType::purchase.toLatin1();
    static const QByteArray adjustmentIn = RsMovementType::adjustmentIn.toLatin1();
    static const QByteArray production = RsMovementType::production.toLatin1();
    static const QByteArray saleTheoretical = RsMovementType::saleTheoretical.toLatin1();
    static const QByteArray waste = RsMovementType::waste.toLatin1();
    static const QByteArray adjustmentOut = RsMovementType::adjustmentOut.toLatin1();
    static const QByteArray countAdjustment = RsMovementType::countAdjustment.toLatin1();
    static const QByteArray productionConsumption = RsMovementType::productionConsumption.toLatin1();
    static const QByteArray saleReturn = RsMovementType::saleReturn.toLatin1();
    if (type == purchase || type == adjustmentIn || type == production)
        return FifoRole::Lot;
    if (type == saleTheoretical || type == waste || type == adjustmentOut || type == countAdjustment
        || type == productionConsumption)
        return FifoRole::Consumption;
    if (type == saleReturn)
        return FifoRole::Return;
    return FifoRole::Other;
}

struct FifoLot {
    double quantity;
    double unitCost;
    QString purchaseId; // empty unless the lot is a purchase line
};

// Takes a voided purchase's quantity away from that purchase's own lots, in
// their order; what no lot of it holds is returned.
double removeVoidedPurchase(std::vector<FifoLot>& lots, const QString& purchaseId, double voided)
{
    for (FifoLot& lot : lots) {
        if (voided <= 0.0)
            break;
        if (lot.purchaseId != purchaseId || lot.quantity <= 0.0)
            continue;
        const double taken = std::min(voided, lot.quantity);
        lot.quantity -= taken;
        voided -= taken;
    }
    return voided;
}

} // namespace

void writeMovement(db::Session& s, const StockJob& job, const RsMovement& movement)
{
    if (!std::isfinite(movement.quantity) || (movement.unitCost && !std::isfinite(*movement.unitCost)))
        throw RsArgumentError(kRsInvalidNumberText);
    auto row = LocalRsMovementsCompanion::insert(job.newId(), movement.materialId, movement.warehouseId,
                                                 movement.movementType, movement.quantity,
                                                 movement.date.value_or(job.now));
    row.beneficiaryId = job.scope.stamp();
    row.unitCost = movement.unitCost;
    row.totalCost = movement.unitCost ? std::optional(*movement.unitCost * std::abs(movement.quantity)) : std::nullopt;
    row.referenceType = std::optional(movement.referenceType);
    row.referenceId = movement.referenceId;
    row.createdBy = movement.userId;
    row.notes = movement.notes;
    s.insert(row);
}

RsStockMap stockMap(db::Session& s, AppDatabase& db, const StockScope& scope, const RsStockFilter& filter)
{
    auto& m = db.localRsMovements();
    db::Expr where = scope.limit(m.beneficiaryId);
    if (filter.materialIds) {
        if (filter.materialIds->empty())
            return {};
        where = where && m.materialId.isIn(*filter.materialIds);
    }
    if (filter.warehouseId)
        where = where && m.warehouseId.equals(*filter.warehouseId);
    if (filter.until)
        where = where && m.movementDate.isSmallerOrEqual(*filter.until);
    const db::Statement query = db::selectOnly(m)
                                    .columns({{m.materialId.expr(), QStringLiteral("material_id")},
                                              {m.quantity.total(), QStringLiteral("quantity")}})
                                    .where(where)
                                    .groupBy({m.materialId.expr()})
                                    .statement();
    RsStockMap onHand;
    s.connection().forEachRow(query.sql, query.params, [&](const db::SqliteConnection::RowView& row) {
        onHand.insert(QString::fromUtf8(row.text(0)), row.real(1));
    });
    return onHand;
}

std::optional<double> fifoCost(db::Session& s, AppDatabase& db, const QString& materialId)
{
    auto& m = db.localRsMovements();
    // Rows of one date come in the order they were written: the movements
    // have no key that orders them, and their row id grows with each insert.
    const QString sql = QLatin1String("SELECT ") + m.movementType.qualifiedSql() + QLatin1String(", ")
                        + m.quantity.qualifiedSql() + QLatin1String(", ") + m.unitCost.qualifiedSql()
                        + QLatin1String(", ") + m.referenceType.qualifiedSql() + QLatin1String(", ")
                        + m.referenceId.qualifiedSql() + QLatin1String(" FROM ")
                        + db::quoteIdentifier(m.actualTableName()) + QLatin1String(" WHERE ")
                        + m.materialId.qualifiedSql() + QLatin1String(" = ? ORDER BY ")
                        + m.movementDate.qualifiedSql() + QLatin1String(", rowid");
    static const QByteArray purchaseReference = RsReferenceType::purchase.toLatin1();
    static const QByteArray voidReference = RsReferenceType::purchaseVoid.toLatin1();

    std::vector<FifoLot> lots;
    std::vector<std::pair<QString, double>> voids; // purchase id, quantity taken back
    double consumed = 0.0;
    double returned = 0.0;
    s.connection().forEachRow(sql, {materialId}, [&](const db::SqliteConnection::RowView& row) {
        const FifoRole role = fifoRoleOf(row.text(0));
        const double quantity = row.real(1);
        const bool isVoid = !row.isNull(3) && row.text(3) == voidReference && !row.isNull(4);
        if (role == FifoRole::Lot && quantity > 0.0 && !row.isNull(2)) {
            const bool isPurchase = !row.isNull(3) && row.text(3) == purchaseReference && !row.isNull(4);
            lots.push_back({quantity, row.real(2), isPurchase ? QString::fromUtf8(row.text(4)) : QString()});
        } else if (role == FifoRole::Consumption && quantity < 0.0) {
            if (isVoid)
                voids.emplace_back(QString::fromUtf8(row.text(4)), -quantity);
            else
                consumed -= quantity;
        } else if (role == FifoRole::Return && quantity > 0.0) {
            returned += quantity;
        }
    });

    // A voided purchase never arrived: its lot goes, the older lots stay.
    for (const auto& [purchaseId, quantity] : voids)
        consumed += removeVoidedPurchase(lots, purchaseId, quantity);
    std::erase_if(lots, [](const FifoLot& lot) { return lot.quantity <= 0.0; });
    if (lots.empty())
        return std::nullopt;

    double remaining = std::max(0.0, consumed - returned);
    for (const FifoLot& lot : lots) {
        if (remaining < lot.quantity)
            return lot.unitCost;
        remaining -= lot.quantity; // a lot used up exactly counts as used up
    }
    return lots.back().unitCost;
}

std::optional<double> currentUnitCost(db::Session& s, AppDatabase& db, const QString& materialId,
                                      const QString& costingMethod)
{
    auto& t = db.localRsMaterials();
    const std::optional<LocalRsMaterial> material = s.getSingleOrNull(db::select(t).where(t.id.equals(materialId)));
    if (!material)
        return std::nullopt;
    if (costingMethod == StockSettings::fifo) {
        if (const std::optional<double> lotCost = fifoCost(s, db, materialId))
            return lotCost;
    }
    if (material->averageCost)
        return material->averageCost;
    if (material->packagePrice && material->packageQuantity > 0.0)
        return *material->packagePrice / material->packageQuantity;
    return std::nullopt;
}

RsAverageCostUpdate::RsAverageCostUpdate(db::Session& s, const StockJob& job, std::vector<QString> materialIds)
    : m_session(s), m_job(job)
{
    RsStockFilter filter;
    filter.materialIds = std::move(materialIds);
    m_tally = stockMap(s, job.db, job.scope, filter);
}

std::optional<double> RsAverageCostUpdate::apply(const QString& materialId, double q, double e)
{
    auto& t = m_job.db.localRsMaterials();
    const std::optional<LocalRsMaterial> material =
        m_session.getSingleOrNull(db::select(t).where(t.id.equals(materialId)));
    if (!material)
        return std::nullopt;
    const double onHand = m_tally.value(materialId, 0.0);
    double previous = e;
    if (material->averageCost)
        previous = *material->averageCost;
    else if (material->packagePrice && material->packageQuantity > 0.0)
        previous = *material->packagePrice / material->packageQuantity;
    // With no stock, or less than none, the old average describes nothing on
    // hand: the purchase's own cost becomes the average.
    const double average = onHand > 0.0 ? (previous * onHand + e * q) / (onHand + q) : e;
    if (!std::isfinite(average))
        throw RsArgumentError(kRsInvalidNumberText);
    m_tally.insert(materialId, onHand + q);
    LocalRsMaterialsCompanion change;
    change.averageCost = std::optional(average);
    change.updatedAt = m_job.now;
    m_session.update(t.id.equals(materialId), change);
    return average;
}

std::optional<double> RsAverageCostUpdate::withdraw(const QString& materialId, double q, double e)
{
    auto& t = m_job.db.localRsMaterials();
    const std::optional<LocalRsMaterial> material =
        m_session.getSingleOrNull(db::select(t).where(t.id.equals(materialId)));
    if (!material)
        return std::nullopt;
    const double onHand = m_tally.value(materialId, 0.0);
    m_tally.insert(materialId, onHand - q);
    if (!material->averageCost)
        return std::nullopt;
    const double previous = *material->averageCost;
    const double left = onHand - q;
    if (left <= 0.0)
        return previous;
    const double average = (previous * onHand - e * q) / left;
    if (!std::isfinite(average) || average < 0.0)
        return previous;
    LocalRsMaterialsCompanion change;
    change.averageCost = std::optional(average);
    change.updatedAt = m_job.now;
    m_session.update(t.id.equals(materialId), change);
    return average;
}

} // namespace norvelle::stock
