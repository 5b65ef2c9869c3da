/*
 * Works out what is left of each material's FIFO lots. rsFifoRoleOf sorts movement types into
 * lots, consumption, returns or neither. settleFifo first takes voided purchases out of their own
 * lots, then lets net consumption use up lots oldest first and reports the remainder. fifoOpenLots
 * copies each material's lots and totals from the ledger figures, orders the lots by date then row
 * id, and settles them, keeping only materials that end with a cost.
 */
#include "services/stock/stock_fifo.h"

#include "services/stock/stock_ledger_figures.h"
#include "services/stock/stock_movement_types.h"

#include <QByteArray>
#include <QSet>

#include <algorithm>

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
        // Worked: the purchase's lots hold 4 and 3 and 5 is voided: the first gives 4, the second
        // gives 1 and keeps 2, and 0 is returned.
        const double taken = std::min(voided, lot.quantity);
        lot.quantity -= taken;
        voided -= taken;
    }
    return voided;
}

} // namespace

RsFifoRole rsFifoRoleOf(QByteArrayView type)
{
    // The type strings are converted once, on the first call, so each later call only compares
    // bytes against the row's own text.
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
    // Any other type, including an unknown one, is Other and moves no FIFO figure.
    return RsFifoRole::Other;
}

RsFifoOpenLots settleFifo(RsFifoHistory history)
{
    std::vector<RsFifoLot>& lots = history.lots;
    double consumed = history.consumed;
    for (const auto& [purchaseId, quantity] : history.voids)
        consumed += takeVoidedPurchase(lots, purchaseId, quantity);
    // Lots emptied by voids are dropped before consumption walks them, so such a lot can never
    // supply the unit cost.
    std::erase_if(lots, [](const RsFifoLot& lot) { return lot.quantity <= 0.0; });
    RsFifoOpenLots open;
    if (lots.empty())
        return open;

    // Returns offset consumption but never push it below zero: consumed 5 and returned 8 gives 0,
    // not −3.
    double remaining = std::max(0.0, consumed - history.returned);
    for (const RsFifoLot& lot : lots) {
        // Worked: lots 10 at 2 and 5 at 3 with remaining 12: the first is used up (remaining 2),
        // the second keeps 3, giving unitCost 3, quantity 3 and value 9. A lot exactly equal to
        // remaining takes the else branch and counts as used up.
        if (remaining < lot.quantity) {
            const double left = lot.quantity - remaining;
            // Only the first lot with stock left sets the cost; after it remaining is 0, so each
            // later lot adds its whole quantity and value.
            if (!open.unitCost)
                open.unitCost = lot.unitCost;
            open.quantity += left;
            open.value += left * lot.unitCost;
            remaining = 0.0;
        } else {
            remaining -= lot.quantity;
        }
    }
    // When consumption used up every lot, the last lot's cost is reported with quantity and value
    // 0.
    if (!open.unitCost)
        open.unitCost = lots.back().unitCost;
    return open;
}

namespace stock {

QHash<QString, RsFifoOpenLots> fifoOpenLots(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds)
{
    QHash<QString, RsFifoOpenLots> open;
    if (materialIds.isEmpty())
        return open;
    const RsLedgerFigures& figures = RsLedgerFigures::forMaterials(s, db, materialIds);
    for (const QString& id : materialIds) {
        const RsLedgerFigures::Material* material = figures.of(id);
        if (!material || material->lots.empty())
            continue;
        // Lots of one date in the order they were written.
        std::vector<RsFifoDatedLot> dated = material->lots;
        // Lots are filed in row order; sorting by date first puts an earlier-dated lot ahead of
        // later-dated ones, and the row id breaks ties.
        std::sort(dated.begin(), dated.end(), [](const RsFifoDatedLot& a, const RsFifoDatedLot& b) {
            return a.date != b.date ? a.date < b.date : a.rowId < b.rowId;
        });
        RsFifoHistory history;
        history.lots.reserve(dated.size());
        for (RsFifoDatedLot& lot : dated)
            history.lots.push_back(std::move(lot.lot));
        history.consumed = material->consumed;
        history.returned = material->returned;
        history.voids = material->voids;
        // Lots that voids took away leave nothing to cost by: such a
        // material is costed as one that never had a lot.
        RsFifoOpenLots settled = settleFifo(std::move(history));
        // settleFifo leaves unitCost empty only when no lot survives the voids, so those materials
        // are left out of the map.
        if (settled.unitCost)
            open.insert(id, settled);
    }
    return open;
}

} // namespace stock

} // namespace norvelle
