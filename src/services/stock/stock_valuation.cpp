#include "services/stock/stock_valuation.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_materials.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace norvelle::stock {

namespace {

// One material's history as the reads find it: the lots carry their date
// and row id, to be put in order before they are settled.
struct ValuationHistory {
    struct DatedLot {
        qint64 date;
        qint64 rowId;
        RsFifoLot lot;
    };
    std::vector<DatedLot> lots;
    RsFifoHistory rest; // consumption, returns and voids; no lots
};

RsFifoOpenLots settleDated(ValuationHistory& history)
{
    std::sort(history.lots.begin(), history.lots.end(), [](const auto& a, const auto& b) {
        return a.date != b.date ? a.date < b.date : a.rowId < b.rowId;
    });
    RsFifoHistory fifo = std::move(history.rest);
    fifo.lots.reserve(history.lots.size());
    for (auto& dated : history.lots)
        fifo.lots.push_back(std::move(dated.lot));
    return settleFifo(std::move(fifo));
}

// Quantities this close to zero are rounding left-overs of sums, not stock.
constexpr double kValuationEpsilon = 1e-9;

} // namespace

QHash<QString, RsFifoOpenLots> fifoOpenLots(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds)
{
    QHash<QString, RsFifoOpenLots> open;
    if (materialIds.isEmpty())
        return open;
    namespace T = RsMovementType;
    auto& m = db.localRsMovements();
    std::vector<QString> ids(materialIds.cbegin(), materialIds.cend());
    std::vector<ValuationHistory> histories(ids.size());
    QHash<QByteArray, size_t> position;
    for (size_t i = 0; i < ids.size(); ++i)
        position.insert(ids[i].toUtf8(), i);
    const auto historyOf = [&](QByteArrayView material) -> ValuationHistory* {
        const auto found = position.constFind(QByteArray::fromRawData(material.data(), material.size()));
        return found == position.cend() ? nullptr : &histories[*found];
    };
    const db::Expr ofMaterials = m.materialId.isIn(ids);
    const QString table = db::quoteIdentifier(m.actualTableName());
    const auto read = [&](const QString& columns, const db::Expr& where, const QString& tail,
                          const std::function<void(const db::SqliteConnection::RowView&)>& onRow) {
        s.connection().forEachRow(QLatin1String("SELECT ") + columns + QLatin1String(" FROM ") + table
                                      + QLatin1String(" WHERE ") + where.sql + tail,
                                  where.params, onRow);
    };

    // The consumption and the returns are sums the type index answers
    // alone; sales are nearly all of the ledger.
    const QString summed = m.materialId.qualifiedSql() + QLatin1String(", TOTAL(") + m.quantity.qualifiedSql()
                           + QLatin1Char(')');
    const QString byTypeAndMaterial = QLatin1String(" GROUP BY ") + m.movementType.qualifiedSql() + QLatin1String(", ")
                                      + m.materialId.qualifiedSql();
    read(summed,
         m.movementType.isIn({T::saleTheoretical, T::waste, T::countAdjustment, T::productionConsumption}) && ofMaterials
             && m.quantity.isSmallerThan(0.0),
         byTypeAndMaterial, [&](const db::SqliteConnection::RowView& row) {
             if (ValuationHistory* history = historyOf(row.text(0)))
                 history->rest.consumed -= row.real(1);
         });
    read(summed, m.movementType.isIn({T::saleReturn}) && ofMaterials && m.quantity.isBiggerThan(0.0), byTypeAndMaterial,
         [&](const db::SqliteConnection::RowView& row) {
             if (ValuationHistory* history = historyOf(row.text(0)))
                 history->rest.returned += row.real(1);
         });

    // Outgoing adjustments one by one: a purchase void takes its own lot.
    static const QByteArray purchaseReference = RsReferenceType::purchase.toLatin1();
    static const QByteArray voidReference = RsReferenceType::purchaseVoid.toLatin1();
    read(m.materialId.qualifiedSql() + QLatin1String(", ") + m.quantity.qualifiedSql() + QLatin1String(", ")
             + m.referenceType.qualifiedSql() + QLatin1String(", ") + m.referenceId.qualifiedSql(),
         m.movementType.isIn({T::adjustmentOut}) && ofMaterials && m.quantity.isSmallerThan(0.0), QString(),
         [&](const db::SqliteConnection::RowView& row) {
             ValuationHistory* history = historyOf(row.text(0));
             if (!history)
                 return;
             const bool isVoid = !row.isNull(2) && !row.isNull(3) && row.text(2) == voidReference;
             history->rest.add(RsFifoRole::Consumption, row.real(1), std::nullopt, QString(),
                               isVoid ? std::optional(QString::fromUtf8(row.text(3))) : std::nullopt);
         });

    // The lots, put in date order per material once all are read. The type
    // index finds them; the rows are then visited in the table's own order,
    // which reads each page once instead of jumping about for every lot.
    const db::Expr lotRows = m.movementType.isIn({T::purchase, T::adjustmentIn, T::production}) && ofMaterials
                             && m.quantity.isBiggerThan(0.0);
    const db::Expr inTableOrder{QLatin1String("rowid IN (SELECT rowid FROM ") + table + QLatin1String(" WHERE ")
                                    + lotRows.sql + QLatin1Char(')'),
                                lotRows.params};
    read(m.materialId.qualifiedSql() + QLatin1String(", ") + m.movementDate.qualifiedSql() + QLatin1String(", rowid, ")
             + m.quantity.qualifiedSql() + QLatin1String(", ") + m.unitCost.qualifiedSql() + QLatin1String(", ")
             + m.referenceType.qualifiedSql() + QLatin1String(", ") + m.referenceId.qualifiedSql(),
         inTableOrder && m.unitCost.isNotNull(), QString(), [&](const db::SqliteConnection::RowView& row) {
             ValuationHistory* history = historyOf(row.text(0));
             if (!history)
                 return;
             const bool isPurchase = !row.isNull(5) && !row.isNull(6) && row.text(5) == purchaseReference;
             history->lots.push_back({row.integer(1), row.integer(2),
                                      {row.real(3), row.real(4), isPurchase ? QString::fromUtf8(row.text(6)) : QString()}});
         });

    for (size_t i = 0; i < histories.size(); ++i) {
        if (!histories[i].lots.empty())
            open.insert(ids[i], settleDated(histories[i]));
    }
    return open;
}

RsUnitCosts unitCosts(db::Session& s, AppDatabase& db, const std::vector<LocalRsMaterial>& materials,
                      const QString& costingMethod)
{
    QHash<QString, RsFifoOpenLots> lots;
    if (costingMethod == StockSettings::fifo) {
        QSet<QString> ids;
        for (const LocalRsMaterial& material : materials)
            ids.insert(material.id);
        lots = fifoOpenLots(s, db, ids);
    }
    RsUnitCosts costs;
    for (const LocalRsMaterial& material : materials) {
        const auto open = lots.constFind(material.id);
        costs.insert(material.id, open != lots.cend() ? open->unitCost : ownUnitCost(material));
    }
    return costs;
}

std::vector<RsStockRow> stockReport(db::Session& s, AppDatabase& db, const StockScope& scope,
                                    const QString& costingMethod, const std::optional<QString>& warehouseId)
{
    std::vector<LocalRsMaterial> active = materials(s, db, scope, true);
    const RsStockMap onHand = stockMap(s, db, scope, {warehouseId, std::nullopt, std::nullopt});
    const bool fifo = costingMethod == StockSettings::fifo;
    QHash<QString, RsFifoOpenLots> lots;
    RsStockMap everywhere;
    if (fifo) {
        QSet<QString> ids;
        for (const LocalRsMaterial& material : active)
            ids.insert(material.id);
        lots = fifoOpenLots(s, db, ids);
        everywhere = warehouseId ? stockMap(s, db, scope, {}) : onHand;
    }

    std::vector<RsStockRow> rows;
    rows.reserve(active.size());
    for (LocalRsMaterial& material : active) {
        RsStockRow row;
        row.quantity = onHand.value(material.id, 0.0);
        const auto open = lots.constFind(material.id);
        if (open == lots.cend()) {
            row.unitCost = ownUnitCost(material);
            if (row.unitCost)
                row.value = row.quantity * *row.unitCost;
        } else {
            // The open lots at their own costs; stock no lot accounts for
            // (a counted surplus, stock below none) at the current cost.
            row.unitCost = open->unitCost;
            const double total = everywhere.value(material.id, 0.0);
            const double totalValue = open->value + (total - open->quantity) * *row.unitCost;
            if (!warehouseId)
                row.value = totalValue;
            else if (std::abs(total) > kValuationEpsilon)
                row.value = row.quantity * (totalValue / total);
            else
                row.value = row.quantity * *row.unitCost;
        }
        row.material = std::move(material);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool isLowStock(const RsStockRow& row)
{
    return row.quantity <= row.material.reorderLevel || row.quantity <= row.material.minimumStock;
}

} // namespace norvelle::stock
