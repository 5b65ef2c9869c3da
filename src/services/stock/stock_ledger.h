#pragma once

#include "services/stock/stock_scope.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// On-hand quantity by material id, in base units. A material without a
// matching movement is absent: read a missing entry as 0.
using RsStockMap = QHash<QString, double>;

// The unit cost now of each distinct material asked for; none where the
// material has no cost or is unknown.
using RsUnitCosts = QHash<QString, std::optional<double>>;

// Which movements a stock map sums; every part is optional.
struct RsStockFilter {
    std::optional<QString> warehouseId;       // none: every warehouse together
    std::optional<QDateTime> until;           // movements dated at or before it
    std::optional<std::vector<QString>> materialIds; // only these materials
};

// One movement of the ledger. A missing date means the job's moment.
struct RsMovement {
    QString materialId;
    QString referenceType;
    QString movementType;
    std::optional<double> unitCost;
    QString warehouseId;
    double quantity = 0.0; // signed: positive adds stock
    std::optional<QDateTime> date;
    std::optional<QString> notes;
    std::optional<QString> referenceId;
    std::optional<QString> userId;
};

// The stock ledger, inside one job on the database's worker. Stock on hand
// is never stored: it is the sum of the signed movements, which are only
// ever appended.
namespace stock {

// Appends one movement; its total cost is the unit cost times the absolute
// quantity (none without a unit cost). Runs in the caller's transaction.
// Throws RsArgumentError for a quantity or cost that is not a finite number.
void writeMovement(db::Session& s, const StockJob& job, const RsMovement& movement);

// The sums of the movements the filter selects, of the scope's tenant.
RsStockMap stockMap(db::Session& s, AppDatabase& db, const StockScope& scope, const RsStockFilter& filter);

// The cost of one base unit of the oldest purchase lot not yet consumed, of
// each material, over every warehouse and tenant; none for a material
// without a lot. Consumption is what sales, waste, outgoing adjustments and
// negative counts took, less what "RETURN" movements gave back; a purchase
// void takes its own purchase's lot away instead of consuming the oldest
// one. Lots of one date are taken in the order they were written. Read for
// all the materials at once, from the running figures and their lots.
RsUnitCosts fifoCosts(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds);

// The cost of one base unit now: the FIFO lot cost under "FIFO", else (or
// without a lot) the average cost, else the package price over a package
// quantity above 0; none for an unknown material or one without any cost.
std::optional<double> currentUnitCost(db::Session& s, AppDatabase& db, const QString& materialId,
                                      const QString& costingMethod);
// currentUnitCost of each distinct material, in a few queries.
RsUnitCosts currentUnitCosts(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds,
                             const QString& costingMethod);

// The cost the material's own fields give: the average cost, else the
// package price over a package quantity above 0; none without either.
std::optional<double> ownUnitCost(const LocalRsMaterial& material);

// The weighted average cost as a purchase moves it, line by line, inside the
// purchase's transaction. Built before the first line, it holds the
// on-hand quantity (all warehouses) of the purchase's materials as the
// running tally.
class RsAverageCostUpdate {
public:
    RsAverageCostUpdate(db::Session& s, const StockJob& job, std::vector<QString> materialIds);

    // One purchase line: quantity q (base units) at net unit cost e. With
    // stock on hand J > 0 the average becomes (K·J + e·q) / (J + q), where K
    // is the stored average (else the package price per base unit, else e);
    // with no or negative stock it becomes e. Writes the material's
    // average_cost and updated_at; returns the new average. An unknown
    // material changes nothing and gives none.
    std::optional<double> apply(const QString& materialId, double q, double e);

private:
    db::Session& m_session;
    const StockJob& m_job;
    RsStockMap m_tally;
};

// The weighted average the material would have if no voided purchase had
// ever been entered, written as its average_cost (with updated_at): the
// other purchases are averaged again, in the order written, as a purchase
// averages, each against the sum of the material's movements written before
// it other than the voided purchases' own and their voids. Without any such
// purchase the average is none, as before the first. Reads the running
// figures, which the caller sums ahead outside its write lock. Runs in the
// caller's transaction; an unknown material changes nothing and gives none.
std::optional<double> restateAverageCost(db::Session& s, const StockJob& job, const QString& materialId);

} // namespace stock

} // namespace norvelle
