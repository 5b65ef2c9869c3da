#pragma once

#include "database/app_database.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace norvelle {

// How FIFO reads a movement of the ledger.
enum class RsFifoRole { Lot, Consumption, Return, Other };

// Purchases, incoming adjustments and production form lots; sales, waste,
// outgoing adjustments, counts and production consumption consume them;
// "RETURN" gives consumption back; transfers do neither.
RsFifoRole rsFifoRoleOf(QByteArrayView movementType);

// One lot: a positive movement of a lot type with a cost.
struct RsFifoLot {
    double quantity = 0.0;
    double unitCost = 0.0;
    QString purchaseId; // empty unless the lot is a purchase line
};

// A lot as the ledger holds it: its date and row id put it in FIFO order
// (lots of one date in the order they were written).
struct RsFifoDatedLot {
    qint64 date = 0;
    qint64 rowId = 0;
    RsFifoLot lot;
};

// What a material's history holds for FIFO, lots in their order.
struct RsFifoHistory {
    std::vector<RsFifoLot> lots;
    std::vector<std::pair<QString, double>> voids; // purchase id, quantity taken back
    double consumed = 0.0;                          // positive
    double returned = 0.0;                          // positive
};

// What is left of the lots once the consumption has taken the oldest ones.
struct RsFifoOpenLots {
    std::optional<double> unitCost; // of the oldest lot not used up; the last lot's when all are; none without lots
    double quantity = 0.0;          // what remains in the lots
    double value = 0.0;             // what remains of each lot at that lot's cost
};

// A voided purchase never arrived: its quantity leaves that purchase's own
// lots (what they no longer hold counts as consumption). Returns offset
// consumption, never below none. A lot used up exactly counts as used up.
RsFifoOpenLots settleFifo(RsFifoHistory history);

namespace stock {

// The open FIFO lots of each of these materials, over every warehouse,
// settled from the ledger's running figures (lots, consumption, returns and
// outgoing adjustments; purchase voids are outgoing adjustments). A
// material without a lot, or whose every lot was voided, is absent.
QHash<QString, RsFifoOpenLots> fifoOpenLots(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds);

} // namespace stock

} // namespace norvelle
