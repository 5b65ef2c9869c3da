#include "services/stock/stock_ledger.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <QHash>

#include <algorithm>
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

// One movement as FIFO reads it: its role, and the purchase it is a line or
// a void of (empty for neither).
struct FifoStep {
    FifoRole role = FifoRole::Other;
    double quantity = 0.0;
    std::optional<double> unitCost;
    QString purchaseId;
    bool isVoid = false;
};

// Reads one stored movement: columns type, quantity, unit cost, reference
// type and reference id from the first given on. Steps that change nothing
// come back with the role Other.
FifoStep fifoStepOf(const db::SqliteConnection::RowView& row, int first)
{
    static const QByteArray purchaseReference = RsReferenceType::purchase.toLatin1();
    static const QByteArray voidReference = RsReferenceType::purchaseVoid.toLatin1();
    FifoStep step;
    step.role = fifoRoleOf(row.text(first));
    step.quantity = row.real(first + 1);
    const bool hasReference = !row.isNull(first + 3) && !row.isNull(first + 4);
    const QByteArrayView referenceType = hasReference ? row.text(first + 3) : QByteArrayView();
    if (step.role == FifoRole::Lot && step.quantity > 0.0 && !row.isNull(first + 2)) {
        step.unitCost = row.real(first + 2);
        if (referenceType == purchaseReference)
            step.purchaseId = QString::fromUtf8(row.text(first + 4));
    } else if (step.role == FifoRole::Consumption && step.quantity < 0.0) {
        step.isVoid = referenceType == voidReference;
        if (step.isVoid)
            step.purchaseId = QString::fromUtf8(row.text(first + 4));
    } else if (step.role != FifoRole::Return || step.quantity <= 0.0) {
        step.role = FifoRole::Other;
    }
    return step;
}

// One material's movements in date order, walked into its FIFO lot cost.
class FifoWalk {
public:
    void take(const FifoStep& step)
    {
        switch (step.role) {
        case FifoRole::Lot:
            m_lots.push_back({step.quantity, *step.unitCost, step.purchaseId});
            break;
        case FifoRole::Consumption:
            if (step.isVoid)
                m_voids.emplace_back(step.purchaseId, -step.quantity);
            else
                m_consumed -= step.quantity;
            break;
        case FifoRole::Return:
            m_returned += step.quantity;
            break;
        case FifoRole::Other:
            break;
        }
    }

    std::optional<double> cost()
    {
        // A voided purchase never arrived: its lot goes, the older lots stay.
        double consumed = m_consumed;
        for (const auto& [purchaseId, quantity] : m_voids)
            consumed += removeVoidedPurchase(m_lots, purchaseId, quantity);
        std::erase_if(m_lots, [](const FifoLot& lot) { return lot.quantity <= 0.0; });
        if (m_lots.empty())
            return std::nullopt;
        double remaining = std::max(0.0, consumed - m_returned);
        for (const FifoLot& lot : m_lots) {
            if (remaining < lot.quantity)
                return lot.unitCost;
            remaining -= lot.quantity; // a lot used up exactly counts as used up
        }
        return m_lots.back().unitCost;
    }

private:
    std::vector<FifoLot> m_lots;
    std::vector<std::pair<QString, double>> m_voids; // purchase id, quantity taken back
    double m_consumed = 0.0;
    double m_returned = 0.0;
};

// The material's own cost of one base unit: its average, else its package
// price over a package quantity above 0.
std::optional<double> storedUnitCost(const LocalRsMaterial& material)
{
    if (material.averageCost)
        return material.averageCost;
    if (material.packagePrice && material.packageQuantity > 0.0)
        return *material.packagePrice / material.packageQuantity;
    return std::nullopt;
}

// The columns fifoStepOf reads, in its order.
QString fifoColumnsSql(const LocalRsMovementsTable& m)
{
    return m.movementType.qualifiedSql() + QLatin1String(", ") + m.quantity.qualifiedSql() + QLatin1String(", ")
           + m.unitCost.qualifiedSql() + QLatin1String(", ") + m.referenceType.qualifiedSql() + QLatin1String(", ")
           + m.referenceId.qualifiedSql();
}

// Up to this many materials are costed one query each; more are read in one
// pass over the ledger in stored order, which beats reading each material's
// history scattered over the whole table.
constexpr std::size_t kFifoCostsPerMaterialLimit = 16;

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
    const QString sql = QLatin1String("SELECT ") + fifoColumnsSql(m) + QLatin1String(" FROM ")
                        + db::quoteIdentifier(m.actualTableName()) + QLatin1String(" WHERE ")
                        + m.materialId.qualifiedSql() + QLatin1String(" = ? ORDER BY ")
                        + m.movementDate.qualifiedSql() + QLatin1String(", rowid");
    FifoWalk walk;
    s.connection().forEachRow(sql, {materialId},
                              [&](const db::SqliteConnection::RowView& row) { walk.take(fifoStepOf(row, 0)); });
    return walk.cost();
}

RsUnitCosts fifoCosts(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds)
{
    RsUnitCosts costs;
    if (materialIds.size() <= kFifoCostsPerMaterialLimit) {
        for (const QString& id : materialIds)
            costs.insert(id, fifoCost(s, db, id));
        return costs;
    }
    struct DatedStep {
        qint64 date;
        qint64 rowId;
        FifoStep step;
    };
    QHash<QByteArray, std::vector<DatedStep>> histories;
    for (const QString& id : materialIds)
        histories.insert(id.toUtf8(), {});
    auto& m = db.localRsMovements();
    const QString sql = QLatin1String("SELECT ") + m.materialId.qualifiedSql() + QLatin1String(", ")
                        + m.movementDate.qualifiedSql() + QLatin1String(", rowid, ") + fifoColumnsSql(m)
                        + QLatin1String(" FROM ") + db::quoteIdentifier(m.actualTableName());
    s.connection().forEachRow(sql, {}, [&](const db::SqliteConnection::RowView& row) {
        const QByteArrayView material = row.text(0);
        const auto history = histories.find(QByteArray::fromRawData(material.data(), material.size()));
        if (history == histories.end())
            return;
        FifoStep step = fifoStepOf(row, 3);
        if (step.role != FifoRole::Other)
            history->push_back({row.integer(1), row.integer(2), std::move(step)});
    });
    for (auto it = histories.begin(); it != histories.end(); ++it) {
        std::vector<DatedStep>& steps = it.value();
        std::sort(steps.begin(), steps.end(), [](const DatedStep& a, const DatedStep& b) {
            return a.date != b.date ? a.date < b.date : a.rowId < b.rowId;
        });
        FifoWalk walk;
        for (const DatedStep& dated : steps)
            walk.take(dated.step);
        costs.insert(QString::fromUtf8(it.key()), walk.cost());
    }
    return costs;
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
    return storedUnitCost(*material);
}

RsUnitCosts currentUnitCosts(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds,
                             const QString& costingMethod)
{
    std::vector<QString> distinct = materialIds;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    RsUnitCosts costs;
    for (const QString& id : distinct)
        costs.insert(id, std::nullopt);
    auto& t = db.localRsMaterials();
    std::vector<LocalRsMaterial> found;
    // Chunks keep the list of ids under SQLite's limit of bound values.
    constexpr std::size_t chunk = 500;
    for (std::size_t at = 0; at < distinct.size(); at += chunk) {
        const std::vector<QString> part(distinct.begin() + at, distinct.begin() + std::min(distinct.size(), at + chunk));
        for (LocalRsMaterial& material : s.get(db::select(t).where(t.id.isIn(part))))
            found.push_back(std::move(material));
    }
    RsUnitCosts lotCosts;
    if (costingMethod == StockSettings::fifo) {
        std::vector<QString> known;
        for (const LocalRsMaterial& material : found)
            known.push_back(material.id);
        lotCosts = fifoCosts(s, db, known);
    }
    for (const LocalRsMaterial& material : found) {
        const std::optional<double> lotCost = lotCosts.value(material.id);
        costs.insert(material.id, lotCost ? lotCost : storedUnitCost(material));
    }
    return costs;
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
