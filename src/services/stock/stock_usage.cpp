/*
 * Builds the stock usage reports for one tenant and period from SQL aggregates run on the caller's
 * session. Theoretical usage sums the consumption rows that sales booked and that still stand.
 * Actual usage compares each warehouse's last approved count of a material with its opening stock
 * and its non-usage movements. Waste sums recorded waste. variance merges the three per material,
 * prices counted quantities at current unit costs and orders the rows by the size of the cost gap.
 */
#include "services/stock/stock_usage.h"

#include "services/stock/stock_materials.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_valuation.h"

#include <algorithm>
#include <cmath>

namespace norvelle::stock {

namespace {

// Only counts with this status feed actual usage, and every other status is ignored.
const QString kUsageApprovedCount = QStringLiteral("approved");
// These are the name and unit shown for a consumption whose material has no row among the tenant's
// materials.
const QString kUsageUnknownMaterialName = QStringLiteral("؟");
const QString kUsageUnknownMaterialUnit = QStringLiteral("g");

// The consumption rows of the period that still stand (not given back).
db::Expr standingConsumption(AppDatabase& db, const StockScope& scope, const RsPeriod& period)
{
    auto& t = db.localRsTheoretical();
    // Reversed rows were given back, so leaving them out keeps every consumption total in this
    // file on what still stands.
    return scope.limit(t.beneficiaryId) && period.selects(t.consumedAt) && t.reversed.equals(false);
}

QHash<QString, LocalRsMaterial> materialsById(db::Session& s, AppDatabase& db, const StockScope& scope)
{
    QHash<QString, LocalRsMaterial> byId;
    // The map is keyed by id for name and unit lookups, and a repeated id keeps the last material
    // read.
    for (LocalRsMaterial& material : materials(s, db, scope, false))
        byId.insert(material.id, std::move(material));
    return byId;
}

// The bounds of a sum of one material's movements in one warehouse.
struct MovementBounds {
    std::optional<QDateTime> before; // strictly earlier
    std::optional<QDateTime> from;   // included
    std::optional<QDateTime> to;     // included
    std::vector<QString> types;      // none: every type
};

double sumMovements(db::Session& s, AppDatabase& db, const StockScope& scope, const QString& materialId,
                    const QString& warehouseId, const MovementBounds& bounds)
{
    auto& m = db.localRsMovements();
    // Each optional bound below narrows the sum only when set. With none, it spans every movement
    // of the material in that warehouse for the tenant.
    db::Expr where = scope.limit(m.beneficiaryId) && m.materialId.equals(materialId) && m.warehouseId.equals(warehouseId);
    if (bounds.from)
        where = where && m.movementDate.isBiggerOrEqual(*bounds.from);
    if (bounds.to)
        where = where && m.movementDate.isSmallerOrEqual(*bounds.to);
    if (bounds.before)
        where = where && m.movementDate.isSmallerThan(*bounds.before);
    if (!bounds.types.empty())
        where = where && m.movementType.isIn(bounds.types);
    const db::Statement query =
        db::selectOnly(m).columns({{m.quantity.total(), QStringLiteral("quantity")}}).where(where).statement();
    double sum = 0.0;
    // The aggregate has no GROUP BY, so the query yields one row and sum takes its value.
    s.connection().forEachRow(query.sql, query.params,
                              [&](const db::SqliteConnection::RowView& row) { sum = row.real(0); });
    return sum;
}

// What moves stock in or out other than sales, waste and counts, so that
// those three show up as usage.
const std::vector<QString>& usageInflowsAndOutflows()
{
    namespace T = RsMovementType;
    static const std::vector<QString> types{T::purchase,     T::transferIn,    T::transferOut, T::adjustmentIn,
                                            T::adjustmentOut, T::saleReturn,   T::production,  T::productionConsumption};
    return types;
}

} // namespace

// totalCost is summed over the standing consumption, giving a single aggregate row.
double consumptionCost(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period)
{
    auto& t = db.localRsTheoretical();
    const db::Statement query = db::selectOnly(t)
                                    .columns({{t.totalCost.total(), QStringLiteral("cost")}})
                                    .where(standingConsumption(db, scope, period))
                                    .statement();
    double cost = 0.0;
    s.connection().forEachRow(query.sql, query.params,
                              [&](const db::SqliteConnection::RowView& row) { cost = row.real(0); });
    return cost;
}

QHash<QString, double> consumptionCostByProduct(db::Session& s, AppDatabase& db, const StockScope& scope,
                                                const RsPeriod& period)
{
    auto& t = db.localRsTheoretical();
    const db::Statement query = db::selectOnly(t)
                                    .columns({{t.productId.expr(), QStringLiteral("product_id")},
                                              {t.totalCost.total(), QStringLiteral("cost")}})
                                    .where(standingConsumption(db, scope, period))
                                    .groupBy({t.productId.expr()})
                                    .statement();
    QHash<QString, double> costs;
    s.connection().forEachRow(query.sql, query.params, [&](const db::SqliteConnection::RowView& row) {
        costs.insert(QString::fromUtf8(row.text(0)), row.real(1));
    });
    return costs;
}

std::vector<RsUsageRow> theoreticalUsage(db::Session& s, AppDatabase& db, const StockScope& scope,
                                         const RsPeriod& period, const RsUsageFilter& filter)
{
    auto& t = db.localRsTheoretical();
    db::Expr where = standingConsumption(db, scope, period);
    if (filter.warehouseId)
        where = where && t.warehouseId.equals(*filter.warehouseId);
    if (filter.materialId)
        where = where && t.materialId.equals(*filter.materialId);
    if (filter.productId)
        where = where && t.productId.equals(*filter.productId);
    // costed counts the non-null totalCost values while rows counts every row, so comparing the
    // two shows whether any consumption of the material lacked a cost.
    const db::Statement query = db::selectOnly(t)
                                    .columns({{t.materialId.expr(), QStringLiteral("material_id")},
                                              {t.quantity.total(), QStringLiteral("quantity")},
                                              {t.totalCost.total(), QStringLiteral("cost")},
                                              {t.totalCost.count(), QStringLiteral("costed")},
                                              {db::Expr{QStringLiteral("COUNT(*)"), {}}, QStringLiteral("rows")}})
                                    .where(where)
                                    .groupBy({t.materialId.expr()})
                                    .statement();
    std::vector<RsUsageRow> usage;
    s.connection().forEachRow(query.sql, query.params, [&](const db::SqliteConnection::RowView& row) {
        RsUsageRow material;
        material.materialId = QString::fromUtf8(row.text(0));
        material.quantity = row.real(1);
        // For example, costed 3 of 5 rows gives the sum of the three known costs with costMissing
        // true. costed 0 leaves cost unset.
        const qint64 costed = row.integer(3);
        material.costMissing = costed < row.integer(4);
        if (costed > 0)
            material.cost = row.real(2);
        usage.push_back(std::move(material));
    });
    // Names and units are filled after the query from the tenant's materials. An id without a
    // material row gets the placeholder name and unit.
    const QHash<QString, LocalRsMaterial> byId = materialsById(s, db, scope);
    for (RsUsageRow& row : usage) {
        const auto found = byId.constFind(row.materialId);
        row.name = found != byId.cend() ? found->name : kUsageUnknownMaterialName;
        row.baseUnit = found != byId.cend() ? found->baseUnit : kUsageUnknownMaterialUnit;
    }
    // A stable sort keeps the query's order among equal names.
    std::stable_sort(usage.begin(), usage.end(), [](const RsUsageRow& a, const RsUsageRow& b) { return a.name < b.name; });
    return usage;
}

RsUsageMap actualUsage(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period,
                       const std::optional<QString>& warehouseId, const std::optional<QString>& materialId)
{
    auto& c = db.localRsCounts();
    auto& i = db.localRsCountItems();
    // The condition mixes count columns with count-item columns, so it only fits the join written
    // by hand below.
    db::Expr where = scope.limit(c.beneficiaryId) && c.status.equals(kUsageApprovedCount) && period.selects(c.countDate);
    if (warehouseId)
        where = where && c.warehouseId.equals(*warehouseId);
    if (materialId)
        where = where && i.materialId.equals(*materialId);
    // Ordering by count date, then by the count's rowid and the item's rowid, makes the last row
    // seen for a warehouse and material its latest count. Ties on the date are broken by rowid.
    const QString sql = QLatin1String("SELECT ") + c.warehouseId.qualifiedSql() + QLatin1String(", ")
                        + i.materialId.qualifiedSql() + QLatin1String(", ") + i.actualQty.qualifiedSql()
                        + QLatin1String(", ") + c.countDate.qualifiedSql() + QLatin1String(" FROM ")
                        + db::quoteIdentifier(c.actualTableName()) + QLatin1String(" JOIN ")
                        + db::quoteIdentifier(i.actualTableName()) + QLatin1String(" ON ")
                        + i.countId.qualifiedSql() + QLatin1String(" = ") + c.id.qualifiedSql()
                        + QLatin1String(" WHERE ") + where.sql + QLatin1String(" ORDER BY ")
                        + c.countDate.qualifiedSql() + QLatin1String(", ")
                        + db::quoteIdentifier(c.actualTableName()) + QLatin1String(".rowid, ")
                        + db::quoteIdentifier(i.actualTableName()) + QLatin1String(".rowid");
    struct LastCount {
        QString warehouseId;
        QString materialId;
        double counted;
        qint64 date;
    };
    // A later count of a warehouse's material replaces the earlier one.
    std::vector<LastCount> kept;
    // kept holds the pairs in first-seen order, and position maps each "warehouse|material" key to
    // its slot. For example, counts of flour in W1 on day 3 and day 9 leave only the day-9
    // quantity, in the slot the day-3 row created.
    QHash<QString, size_t> position;
    s.connection().forEachRow(sql, where.params, [&](const db::SqliteConnection::RowView& row) {
        LastCount count{QString::fromUtf8(row.text(0)), QString::fromUtf8(row.text(1)), row.real(2), row.integer(3)};
        const QString key = count.warehouseId + QLatin1Char('|') + count.materialId;
        const auto known = position.constFind(key);
        if (known != position.cend()) {
            kept[*known] = std::move(count);
        } else {
            position.insert(key, kept.size());
            kept.push_back(std::move(count));
        }
    });

    RsUsageMap usage;
    for (const LastCount& count : kept) {
        // The opening stock is every movement before the period start, with no type filter.
        const double opening = sumMovements(s, db, scope, count.materialId, count.warehouseId, {period.start, {}, {}, {}});
        // Only non-usage movements count here, from the period start up to the count's date
        // inclusive, with count.date read as seconds since the epoch.
        const double moved =
            sumMovements(s, db, scope, count.materialId, count.warehouseId,
                         {{}, period.start, QDateTime::fromSecsSinceEpoch(count.date), usageInflowsAndOutflows()});
        // Usage is the expected stock minus the counted one: opening 10, plus purchases of 5,
        // against a count of 12 gives 3. Warehouses of the same material add up.
        usage[count.materialId] += opening + moved - count.counted;
    }
    return usage;
}

RsQuantityMap wasteQuantities(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period,
                              const std::optional<QString>& warehouseId)
{
    auto& w = db.localRsWaste();
    // Waste is summed by its date within the period, optionally for one warehouse only.
    db::Expr where = scope.limit(w.beneficiaryId) && period.selects(w.wasteDate);
    if (warehouseId)
        where = where && w.warehouseId.equals(*warehouseId);
    const db::Statement query = db::selectOnly(w)
                                    .columns({{w.materialId.expr(), QStringLiteral("material_id")},
                                              {w.quantity.total(), QStringLiteral("quantity")}})
                                    .where(where)
                                    .groupBy({w.materialId.expr()})
                                    .statement();
    RsQuantityMap wasted;
    s.connection().forEachRow(query.sql, query.params, [&](const db::SqliteConnection::RowView& row) {
        wasted.insert(QString::fromUtf8(row.text(0)), row.real(1));
    });
    return wasted;
}

std::vector<RsVarianceRow> variance(db::Session& s, AppDatabase& db, const StockScope& scope,
                                    const QString& costingMethod, const RsPeriod& period, const RsUsageFilter& filter)
{
    const std::vector<RsUsageRow> theoretical = theoreticalUsage(s, db, scope, period, filter);
    // Counts say nothing about which product used a material.
    const RsUsageMap actual =
        filter.productId ? RsUsageMap{} : actualUsage(s, db, scope, period, filter.warehouseId, filter.materialId);
    // Waste is not narrowed by product or material, and it only reaches the output for materials
    // that appear in ids.
    const RsQuantityMap wasted = wasteQuantities(s, db, scope, period, filter.warehouseId);
    const QHash<QString, LocalRsMaterial> byId = materialsById(s, db, scope);

    // ids lists the theoretically used materials first, in name order, then the materials that
    // were only counted, sorted by id.
    std::vector<QString> ids;
    QHash<QString, const RsUsageRow*> usageOf;
    for (const RsUsageRow& row : theoretical) {
        ids.push_back(row.materialId);
        usageOf.insert(row.materialId, &row);
    }
    std::vector<QString> countedOnly;
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!usageOf.contains(it.key()))
            countedOnly.push_back(it.key());
    }
    std::sort(countedOnly.begin(), countedOnly.end());
    ids.insert(ids.end(), countedOnly.begin(), countedOnly.end());

    // Unit costs are fetched only for materials that were counted and have a row, since only
    // actual quantities are priced.
    std::vector<LocalRsMaterial> counted;
    for (const QString& id : ids) {
        const auto material = byId.constFind(id);
        if (material != byId.cend() && actual.contains(id))
            counted.push_back(*material);
    }
    const RsUnitCosts costs = unitCosts(s, db, counted, costingMethod);

    std::vector<RsVarianceRow> rows;
    for (const QString& id : ids) {
        const auto material = byId.constFind(id);
        // A material without a row is dropped here, whereas theoreticalUsage shows it under the
        // placeholder name.
        if (material == byId.cend())
            continue;
        RsVarianceRow row;
        row.materialId = id;
        row.name = material->name;
        row.baseUnit = material->baseUnit;
        if (const RsUsageRow* usage = usageOf.value(id)) {
            row.theoreticalQty = usage->quantity;
            // A theoretical cost left unset because no row had one counts as 0.
            row.theoreticalCost = usage->cost.value_or(0.0);
        }
        const auto counts = actual.constFind(id);
        if (counts != actual.cend()) {
            row.actualQty = *counts;
            // actualCost stays empty when the costing method gives no unit cost for the material.
            if (const std::optional<double> cost = costs.value(id))
                row.actualCost = *counts * *cost;
        }
        row.wasteQty = wasted.value(id, 0.0);
        rows.push_back(std::move(row));
    }
    // The gap is the absolute cost difference, so theoretical 40 against actual 25 gives 15. Rows
    // without an actual cost count as 0 and sort with zero-gap rows at the end, in ids order.
    const auto gap = [](const RsVarianceRow& row) {
        return row.actualCost ? std::abs(*row.actualCost - row.theoreticalCost) : 0.0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const RsVarianceRow& a, const RsVarianceRow& b) { return gap(a) > gap(b); });
    return rows;
}

} // namespace norvelle::stock
