#include "services/stock/stock_fifo.h"

#include "services/stock/stock_ledger_figures.h"
#include "services/stock/stock_movement_types.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <functional>

namespace norvelle {

namespace {

// Takes a voided purchase's quantity away from that purchase's own lots, in
// their order; what no lot of it holds is returned.
double takeVoidedPurchase(std::vector<RsFifoLot>& lots, const QString& purchaseId, double voided)
{
    for (RsFifoLot& lot : lots) {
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

RsFifoRole rsFifoRoleOf(QByteArrayView type)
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
        return RsFifoRole::Lot;
    if (type == saleTheoretical || type == waste || type == adjustmentOut || type == countAdjustment
        || type == productionConsumption)
        return RsFifoRole::Consumption;
    if (type == saleReturn)
        return RsFifoRole::Return;
    return RsFifoRole::Other;
}

void RsFifoHistory::add(RsFifoRole role, double quantity, std::optional<double> unitCost, const QString& purchaseId,
                        const std::optional<QString>& voidOf)
{
    if (role == RsFifoRole::Lot && quantity > 0.0 && unitCost) {
        lots.push_back({quantity, *unitCost, purchaseId});
    } else if (role == RsFifoRole::Consumption && quantity < 0.0) {
        if (voidOf)
            voids.emplace_back(*voidOf, -quantity);
        else
            consumed -= quantity;
    } else if (role == RsFifoRole::Return && quantity > 0.0) {
        returned += quantity;
    }
}

RsFifoOpenLots settleFifo(RsFifoHistory history)
{
    std::vector<RsFifoLot>& lots = history.lots;
    double consumed = history.consumed;
    for (const auto& [purchaseId, quantity] : history.voids)
        consumed += takeVoidedPurchase(lots, purchaseId, quantity);
    std::erase_if(lots, [](const RsFifoLot& lot) { return lot.quantity <= 0.0; });
    RsFifoOpenLots open;
    if (lots.empty())
        return open;

    double remaining = std::max(0.0, consumed - history.returned);
    for (const RsFifoLot& lot : lots) {
        if (remaining < lot.quantity) {
            const double left = lot.quantity - remaining;
            if (!open.unitCost)
                open.unitCost = lot.unitCost;
            open.quantity += left;
            open.value += left * lot.unitCost;
            remaining = 0.0;
        } else {
            remaining -= lot.quantity;
        }
    }
    if (!open.unitCost)
        open.unitCost = lots.back().unitCost;
    return open;
}

namespace stock {

namespace {

// One material's history as the reads find it: the lots carry their date
// and row id, to be put in order before they are settled.
struct ValuationHistory {
    std::vector<RsFifoDatedLot> lots;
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

    // Everything FIFO needs is in the running figures when the connection
    // keeps them: only the settling is left.
    if (const RsLedgerFigures* figures = RsLedgerFigures::current(s, db)) {
        for (const QString& id : ids) {
            const RsLedgerFigures::Material* material = figures->of(id);
            if (!material || material->lots.empty())
                continue;
            ValuationHistory history;
            history.lots = material->lots;
            history.rest.consumed = material->consumed + material->adjustedOut;
            history.rest.returned = material->returned;
            history.rest.voids = material->voids;
            open.insert(id, settleDated(history));
        }
        return open;
    }

    // Else the consumption and the returns are sums the type index answers
    // alone (sales are nearly all of the ledger), and the rest row by row.
    {
        const QString summed = m.materialId.qualifiedSql() + QLatin1String(", TOTAL(") + m.quantity.qualifiedSql()
                               + QLatin1Char(')');
        const QString byTypeAndMaterial = QLatin1String(" GROUP BY ") + m.movementType.qualifiedSql()
                                          + QLatin1String(", ") + m.materialId.qualifiedSql();
        read(summed,
             m.movementType.isIn({T::saleTheoretical, T::waste, T::countAdjustment, T::productionConsumption})
                 && ofMaterials && m.quantity.isSmallerThan(0.0),
             byTypeAndMaterial, [&](const db::SqliteConnection::RowView& row) {
                 if (ValuationHistory* history = historyOf(row.text(0)))
                     history->rest.consumed -= row.real(1);
             });
        read(summed, m.movementType.isIn({T::saleReturn}) && ofMaterials && m.quantity.isBiggerThan(0.0),
             byTypeAndMaterial, [&](const db::SqliteConnection::RowView& row) {
                 if (ValuationHistory* history = historyOf(row.text(0)))
                     history->rest.returned += row.real(1);
             });
    }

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

} // namespace stock

} // namespace norvelle
