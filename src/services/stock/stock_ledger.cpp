#include "services/stock/stock_ledger.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_fifo.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <cmath>

namespace norvelle::stock {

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

    RsFifoHistory history;
    s.connection().forEachRow(sql, {materialId}, [&](const db::SqliteConnection::RowView& row) {
        const bool referenced = !row.isNull(3) && !row.isNull(4);
        const bool isPurchase = referenced && row.text(3) == purchaseReference;
        const bool isVoid = referenced && row.text(3) == voidReference;
        history.add(rsFifoRoleOf(row.text(0)), row.real(1), row.isNull(2) ? std::nullopt : std::optional(row.real(2)),
                    isPurchase ? QString::fromUtf8(row.text(4)) : QString(),
                    isVoid ? std::optional(QString::fromUtf8(row.text(4))) : std::nullopt);
    });
    return settleFifo(std::move(history)).unitCost;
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
    return ownUnitCost(*material);
}

std::optional<double> ownUnitCost(const LocalRsMaterial& material)
{
    if (material.averageCost)
        return material.averageCost;
    if (material.packagePrice && material.packageQuantity > 0.0)
        return *material.packagePrice / material.packageQuantity;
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
    const double previous = ownUnitCost(*material).value_or(e);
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
