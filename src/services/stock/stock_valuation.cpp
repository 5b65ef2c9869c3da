#include "services/stock/stock_valuation.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_materials.h"
#include "services/stock/stock_movement_types.h"
#include "services/stock/stock_settings.h"

#include <algorithm>
#include <cmath>

namespace norvelle::stock {

namespace {

// One material's history as the pass meets it: the lots carry their date
// and row id, since the table is read in the order it is stored.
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
    auto& m = db.localRsMovements();
    // The whole ledger once, in storage order: walking it by material and
    // date would visit the table once per row in random order.
    const QString sql = QLatin1String("SELECT ") + m.materialId.qualifiedSql() + QLatin1String(", ")
                        + m.movementType.qualifiedSql() + QLatin1String(", ") + m.quantity.qualifiedSql()
                        + QLatin1String(", ") + m.unitCost.qualifiedSql() + QLatin1String(", ")
                        + m.referenceType.qualifiedSql() + QLatin1String(", ") + m.referenceId.qualifiedSql()
                        + QLatin1String(", ") + m.movementDate.qualifiedSql() + QLatin1String(", rowid FROM ")
                        + db::quoteIdentifier(m.actualTableName());
    static const QByteArray purchaseReference = RsReferenceType::purchase.toLatin1();
    static const QByteArray voidReference = RsReferenceType::purchaseVoid.toLatin1();

    std::vector<ValuationHistory> histories(size_t(materialIds.size()));
    std::vector<QString> ids;
    ids.reserve(histories.size());
    QHash<QByteArray, size_t> position;
    for (const QString& id : materialIds) {
        position.insert(id.toUtf8(), ids.size());
        ids.push_back(id);
    }
    s.connection().forEachRow(sql, {}, [&](const db::SqliteConnection::RowView& row) {
        const QByteArrayView material = row.text(0);
        const auto found = position.constFind(QByteArray::fromRawData(material.data(), material.size()));
        if (found == position.cend())
            return;
        const RsFifoRole role = rsFifoRoleOf(row.text(1));
        if (role == RsFifoRole::Other)
            return;
        ValuationHistory& history = histories[*found];
        const double quantity = row.real(2);
        const bool referenced = !row.isNull(4) && !row.isNull(5);
        if (role == RsFifoRole::Lot) {
            if (quantity > 0.0 && !row.isNull(3)) {
                const bool isPurchase = referenced && row.text(4) == purchaseReference;
                history.lots.push_back({row.integer(6), row.integer(7),
                                        {quantity, row.real(3), isPurchase ? QString::fromUtf8(row.text(5)) : QString()}});
            }
            return;
        }
        const bool isVoid = referenced && row.text(4) == voidReference;
        history.rest.add(role, quantity, std::nullopt, QString(),
                         isVoid ? std::optional(QString::fromUtf8(row.text(5))) : std::nullopt);
    });
    for (size_t i = 0; i < histories.size(); ++i) {
        if (histories[i].lots.empty())
            continue;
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
