#pragma once

#include "services/stock/stock_recipe_records.h"
#include "services/stock/stock_scope.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// The recipes of a tenant as a consumption step reads them, inside its own
// transaction: every version by product, each with what one portion of its
// yield takes per material (lines of one material added together).
class RsRecipeBook {
public:
    struct Need {
        QString materialId;
        double perYield = 0.0; // base units for the whole yield, waste included
    };
    struct Version {
        QString id;
        qint64 number = 0;
        double yieldQuantity = 1.0;
        qint64 from = 0;              // seconds since the epoch, inclusive
        std::optional<qint64> to;     // exclusive; none while open
        std::vector<Need> needs;      // in the order the lines were written
    };

    static RsRecipeBook read(db::Session& s, AppDatabase& db, const StockScope& scope);

    bool empty() const { return m_byProduct.isEmpty(); }
    bool hasRecipe(const QString& productId) const { return m_byProduct.contains(productId); }
    // The version valid at the moment (seconds since the epoch); none when none is.
    const Version* validAt(const QString& productId, qint64 at) const;
    const QHash<QString, std::vector<Version>>& byProduct() const { return m_byProduct; }

private:
    QHash<QString, std::vector<Version>> m_byProduct; // highest number first
};

// Which sale lines a consumption step looks at: row ids in (after, upTo],
// only of these products when a list is given.
struct RsSaleLineRange {
    qint64 after = 0;
    qint64 upTo = 0;
    std::optional<std::vector<QString>> products;
};

// What a step did.
struct RsConsumptionStepResult {
    qint64 consumed = 0;                 // sale lines booked
    std::vector<qint64> notCompleted;    // row ids of pending lines whose sale is not completed
    QSet<QString> bookedSales;           // the sales whose lines it booked
};

// The last sale line written: its row id and id; row id 0 before the first.
struct RsSaleLineMark {
    qint64 rowId = 0;
    QString id;

    bool operator==(const RsSaleLineMark&) const = default;
};

// What a bounded booking of a range did.
struct RsBookedSpan {
    qint64 reached = 0; // the range is looked at up to this row id
    qint64 passed = 0;  // row ids passed
    RsConsumptionStepResult result;
};

namespace stock {

// The sale line written last; none when there is none.
std::optional<RsSaleLineMark> lastSaleLine(db::Session& s, AppDatabase& db);
// Whether the line at that row id is still the one with that id (always
// before the first line).
bool saleLineStillAt(db::Session& s, AppDatabase& db, const RsSaleLineMark& mark);

// Where the scope's booking stopped, as the file tells it through indexes:
// the sale line of the consumption row the scope wrote last; none before
// the first. A run books its lines in ascending order, so the lines past
// it are the ones a run may not have looked at; the row may come from an
// earlier part of the history (older lines booked again for a product),
// which only has more lines looked at.
std::optional<RsSaleLineMark> lastBookedSaleLine(db::Session& s, AppDatabase& db, const StockScope& scope);
// The row ids, at or before the line, of the lines without consumption rows
// of the sales that are not completed: booked once they are.
std::vector<qint64> unbookedLinesOfIncompleteSales(db::Session& s, AppDatabase& db, qint64 upTo);
// Whether any sale has been booked with the recipe version.
bool versionBooked(db::Session& s, AppDatabase& db, const QString& versionId);

// Books the completed, not yet consumed sale lines of the range whose
// product has a version valid at the sale's moment, each line once, into
// the warehouse: a consumption row per material and a "SALE_THEORETICAL"
// movement dated at the sale. Unit costs come from (and go into) the cache.
// Run it inside the step's transaction.
RsConsumptionStepResult consumeSaleLines(db::Session& s, const StockJob& job, const RsRecipeBook& book,
                                         const QString& warehouseId, const RsSaleLineRange& range,
                                         RsUnitCosts& costCache, const QString& costingMethod);
// Books the range a slice of row ids at a time, in row id order, until it is
// done, `maxLines` row ids are passed or the deadline has passed. The clock
// is read after each slice, and each slice is sized from the pace so far to
// take a fraction of the time left, so a step overruns its time by little.
RsBookedSpan consumeSaleLinesWithin(db::Session& s, const StockJob& job, const RsRecipeBook& book,
                                    const QString& warehouseId, const RsSaleLineRange& range, qint64 maxLines,
                                    const QDeadlineTimer& deadline, RsUnitCosts& costCache,
                                    const QString& costingMethod);
// The same as consumeSaleLines for lines picked by row id (pending lines
// seen before whose sale was not completed then).
RsConsumptionStepResult consumeSaleLinesAt(db::Session& s, const StockJob& job, const RsRecipeBook& book,
                                           const QString& warehouseId, const std::vector<qint64>& rowIds,
                                           RsUnitCosts& costCache, const QString& costingMethod);

// Gives back, with a "RETURN" movement dated now, every consumption not yet
// given back whose sale still exists but is no longer completed, and marks
// it given back. Returns how many rows it gave back.
//
// `settled`, when known, holds sales not completed whose consumption was all
// given back before: only the others are followed to their consumption, so
// that the refunds and voids of years cost nothing once given back. It is
// set to the sales not completed now. A sale that was settled and then
// booked again must have been taken out of it (see bookedSales).
int giveBackIncompleteSales(db::Session& s, const StockJob& job, std::optional<QSet<QString>>& settled);

} // namespace stock

} // namespace norvelle
