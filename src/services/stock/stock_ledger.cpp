/*
 * Keeps the stock ledger and the costs derived from it. writeMovement appends signed movement
 * rows. stockMap sums them per material: from the cached running figures when asked about now, and
 * from a grouped SQL sum when a date limit is set. fifoCosts, currentUnitCost and currentUnitCosts
 * choose between an open FIFO lot's cost and a material's own cost fields. RsAverageCostUpdate
 * moves the weighted average one purchase line at a time from a stock tally taken through
 * stockMap. restateAverageCost rebuilds that average from the running figures' purchase entries.
 */
#include "services/stock/stock_ledger.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_fifo.h"
#include "services/stock/stock_ledger_figures.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace norvelle::stock {

void writeMovement(db::Session& s, const StockJob& job, const RsMovement& movement)
{
    // Checked before newId is drawn or the row is built, so a bad number leaves nothing written.
    if (!std::isfinite(movement.quantity) || (movement.unitCost && !std::isfinite(*movement.unitCost)))
        throw RsArgumentError(kRsInvalidNumberText);
    auto row = LocalRsMovementsCompanion::insert(job.newId(), movement.materialId, movement.warehouseId,
                                                 movement.movementType, movement.quantity,
                                                 movement.date.value_or(job.now));
    row.beneficiaryId = job.scope.stamp();
    row.unitCost = movement.unitCost;
    // Worked: quantity −4 at unit cost 2.5 stores a total of 10; the absolute value keeps totals
    // positive for outgoing rows too.
    row.totalCost = movement.unitCost ? std::optional(*movement.unitCost * std::abs(movement.quantity)) : std::nullopt;
    // The reference type is always stored, even when empty, while the reference id may stay null.
    row.referenceType = std::optional(movement.referenceType);
    row.referenceId = movement.referenceId;
    row.createdBy = movement.userId;
    row.notes = movement.notes;
    s.insert(row);
}

namespace {

// The sums of the running figures, which hold every movement: a material is
// in the map when a movement of the scope's tenant and the warehouse is.
void addFigures(RsStockMap& onHand, const QString& materialId, const RsLedgerFigures::Material& material,
                const StockScope& scope, const RsStockFilter& filter)
{
    double quantity = 0.0;
    qint64 movements = 0;
    for (const RsLedgerFigures::Place& place : material.places) {
        // A scope without a tenant, or a filter without a warehouse, lets every place of the
        // material count.
        if ((scope.tenant && place.tenant != *scope.tenant) || (filter.warehouseId && place.warehouseId != *filter.warehouseId))
            continue;
        quantity += place.quantity;
        movements += place.movements;
    }
    // A material whose matching movements cancel out is listed at 0; one with no matching movement
    // is left absent.
    if (movements > 0)
        onHand.insert(materialId, quantity);
}

} // namespace

RsStockMap stockMap(db::Session& s, AppDatabase& db, const StockScope& scope, const RsStockFilter& filter)
{
    // An empty id list returns an empty map at once, unlike a missing list, which selects every
    // material.
    if (filter.materialIds && filter.materialIds->empty())
        return {};
    // Stock now comes from the running figures, or for a few materials from
    // figures of their own while the running ones are summed (the first
    // stock check after a start); stock at a past date is summed from the
    // ledger through the index that holds the quantities.
    const RsLedgerFigures* running = nullptr;
    // Only a question about now uses the running figures; with until set, running stays null and
    // the SQL sum below runs.
    if (!filter.until) {
        running = filter.materialIds
                      ? &RsLedgerFigures::forMaterials(s, db, QSet<QString>(filter.materialIds->cbegin(),
                                                                            filter.materialIds->cend()))
                      : &RsLedgerFigures::current(s, db);
    }
    if (running) {
        const RsLedgerFigures& figures = *running;
        RsStockMap onHand;
        if (filter.materialIds) {
            for (const QString& id : *filter.materialIds) {
                // The contains check saves repeating the work for an id listed twice; addFigures
                // would give the same value again.
                if (const RsLedgerFigures::Material* material = figures.of(id); material && !onHand.contains(id))
                    addFigures(onHand, id, *material, scope, filter);
            }
        } else {
            for (auto it = figures.materials().cbegin(); it != figures.materials().cend(); ++it)
                addFigures(onHand, QString::fromUtf8(it.key()), it.value(), scope, filter);
        }
        return onHand;
    }
    // The tenant limit always applies; the warehouse, material and date filters are added only
    // when set.
    auto& m = db.localRsMovements();
    db::Expr where = scope.limit(m.beneficiaryId);
    if (filter.materialIds)
        where = where && m.materialId.isIn(*filter.materialIds);
    if (filter.warehouseId)
        where = where && m.warehouseId.equals(*filter.warehouseId);
    // The limit is inclusive: a movement dated exactly at until is counted.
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

std::optional<double> currentUnitCost(db::Session& s, AppDatabase& db, const QString& materialId,
                                      const QString& costingMethod)
{
    auto& t = db.localRsMaterials();
    const std::optional<LocalRsMaterial> material = s.getSingleOrNull(db::select(t).where(t.id.equals(materialId)));
    if (!material)
        return std::nullopt;
    // Under FIFO an open lot's cost comes first; a material without one falls through to its own
    // fields, as under any other method.
    if (costingMethod == StockSettings::fifo) {
        if (const std::optional<double> lotCost = fifoCosts(s, db, {materialId}).value(materialId))
            return lotCost;
    }
    return ownUnitCost(*material);
}

std::optional<double> ownUnitCost(const LocalRsMaterial& material)
{
    if (material.averageCost)
        return material.averageCost;
    // Worked: package price 12 over package quantity 4 gives 3 per base unit; a quantity of 0 or
    // less is skipped rather than divided by.
    if (material.packagePrice && material.packageQuantity > 0.0)
        return *material.packagePrice / material.packageQuantity;
    return std::nullopt;
}

RsUnitCosts fifoCosts(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds)
{
    const QSet<QString> ids(materialIds.cbegin(), materialIds.cend());
    const QHash<QString, RsFifoOpenLots> open = fifoOpenLots(s, db, ids);
    RsUnitCosts costs;
    for (const QString& id : ids) {
        const auto lots = open.constFind(id);
        // Ids that fifoOpenLots left out (no lot, or every lot voided) map to none, so each
        // distinct id asked for has a key.
        costs.insert(id, lots != open.cend() ? lots->unitCost : std::nullopt);
    }
    return costs;
}

RsUnitCosts currentUnitCosts(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds,
                             const QString& costingMethod)
{
    // Sorting and unique make the ids distinct, so each is fetched and costed once; each starts at
    // none, so unknown ids keep a key.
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
    // Worked: 1,200 distinct ids are fetched in chunks of 500, 500 and 200.
    for (std::size_t at = 0; at < distinct.size(); at += chunk) {
        const std::vector<QString> part(distinct.begin() + at, distinct.begin() + std::min(distinct.size(), at + chunk));
        for (LocalRsMaterial& material : s.get(db::select(t).where(t.id.isIn(part))))
            found.push_back(std::move(material));
    }
    RsUnitCosts lotCosts;
    if (costingMethod == StockSettings::fifo) {
        // Only ids found in the table go to fifoCosts, so unknown materials stay at none.
        std::vector<QString> known;
        for (const LocalRsMaterial& material : found)
            known.push_back(material.id);
        lotCosts = fifoCosts(s, db, known);
    }
    for (const LocalRsMaterial& material : found) {
        const std::optional<double> lotCost = lotCosts.value(material.id);
        // Under other methods lotCosts is empty, value() gives none, and the material's own cost
        // is used.
        costs.insert(material.id, lotCost ? lotCost : ownUnitCost(material));
    }
    return costs;
}

RsAverageCostUpdate::RsAverageCostUpdate(db::Session& s, const StockJob& job, std::vector<QString> materialIds)
    : m_session(s), m_job(job)
{
    RsStockFilter filter;
    filter.materialIds = std::move(materialIds);
    // The tally is read once, before the first line; apply then adds each line's quantity itself,
    // so later lines of the same material see earlier ones. Movements already written when it is
    // built are in the tally too, so a line applied after its movement is written would be counted
    // twice.
    m_tally = stockMap(s, job.db, job.scope, filter);
}

namespace {

// One purchase's step of the weighted average: quantity q at unit cost e
// onto stock J at average k. With no stock, or less than none, the old
// average describes nothing on hand: the purchase's own cost becomes the
// average.
double purchaseAverageStep(double k, double j, double q, double e)
{
    // Worked: average 2 on 10 units, buying 5 at 3, gives (20 + 15) / 15 ≈ 2.33. A result that is
    // infinite or NaN throws rather than being stored.
    const double average = j > 0.0 ? (k * j + e * q) / (j + q) : e;
    if (!std::isfinite(average))
        throw RsArgumentError(kRsInvalidNumberText);
    return average;
}

} // namespace

std::optional<double> RsAverageCostUpdate::apply(const QString& materialId, double q, double e)
{
    auto& t = m_job.db.localRsMaterials();
    const std::optional<LocalRsMaterial> material =
        m_session.getSingleOrNull(db::select(t).where(t.id.equals(materialId)));
    if (!material)
        return std::nullopt;
    // A material missing from the tally has no matching movement yet and starts from 0.
    const double onHand = m_tally.value(materialId, 0.0);
    // Without a stored average or package cost, the previous average is e itself, and the step
    // then returns e whatever the stock.
    const double average = purchaseAverageStep(ownUnitCost(*material).value_or(e), onHand, q, e);
    m_tally.insert(materialId, onHand + q);
    LocalRsMaterialsCompanion change;
    change.averageCost = std::optional(average);
    change.updatedAt = m_job.now;
    m_session.update(t.id.equals(materialId), change);
    return average;
}

std::optional<double> restateAverageCost(db::Session& s, const StockJob& job, const QString& materialId)
{
    auto& t = job.db.localRsMaterials();
    const std::optional<LocalRsMaterial> material = s.getSingleOrNull(db::select(t).where(t.id.equals(materialId)));
    if (!material)
        return std::nullopt;

    // The purchases and voids as the running figures filed them, each with
    // the stock just before it: of the scope's tenant, or of every tenant.
    const RsLedgerFigures::Material* figures = RsLedgerFigures::current(s, job.db).of(materialId);
    // A material with no figures gets an empty list, so the replay writes a null average.
    const std::vector<RsAveragingEntry> none;
    const std::vector<RsAveragingEntry>& entries = figures ? figures->averaging : none;
    const auto inScope = [&job](const RsAveragingEntry& entry) {
        return !job.scope.tenant || entry.tenant == *job.scope.tenant;
    };
    QSet<QString> voided;
    // The voided ids are collected first, so the replay can skip a purchase line that comes before
    // its void.
    for (const RsAveragingEntry& entry : entries) {
        if (entry.isVoid && inScope(entry))
            voided.insert(entry.purchaseId);
    }

    // The voided purchases' lines and their voids never happened: the stock
    // each kept purchase met is less what they had added or taken by then.
    // Only purchases write an average: there is none before the first.
    LocalRsMaterial replayed = *material;
    replayed.averageCost = std::nullopt;
    double leftOut = 0.0;
    for (const RsAveragingEntry& entry : entries) {
        if (!inScope(entry))
            continue;
        // Worked: purchase A adds 10, then kept purchase B met stock 10. With A voided, leftOut
        // becomes 10 and B is averaged against 0, taking its own cost. A's void adds its negative
        // quantity to leftOut, cancelling that 10 for purchases after the void, whose stock before
        // already includes both.
        if (entry.isVoid || (!entry.purchaseId.isEmpty() && voided.contains(entry.purchaseId))) {
            leftOut += entry.quantity;
            continue;
        }
        // The tenant's own stock before the entry is used when the scope has a tenant, else the
        // stock across every tenant.
        const double before = job.scope.tenant ? entry.tenantBefore : entry.allBefore;
        // With no average replayed yet, the material's package price per unit serves as the
        // previous cost, else the entry's own cost.
        const double previous = ownUnitCost(replayed).value_or(entry.unitCost);
        replayed.averageCost = purchaseAverageStep(previous, before - leftOut, entry.quantity, entry.unitCost);
    }

    LocalRsMaterialsCompanion change;
    // The replayed value overwrites the stored average: null when no kept purchase remains.
    change.averageCost = replayed.averageCost;
    change.updatedAt = job.now;
    s.update(t.id.equals(materialId), change);
    return replayed.averageCost;
}

} // namespace norvelle::stock
