#pragma once

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_recipe_records.h"
#include "services/stock/stock_scope.h"
#include "services/stock/stock_step_budget.h"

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

// Which sale lines a read looks at: row ids in (after, upTo], only of these
// products when a list is given (else of every product with a recipe).
struct RsSaleLineRange {
    qint64 after = 0;
    qint64 upTo = 0;
    std::optional<std::vector<QString>> products;
};

// The last sale line written: its row id and id; row id 0 before the first.
struct RsSaleLineMark {
    qint64 rowId = 0;
    QString id;

    bool operator==(const RsSaleLineMark&) const = default;
};

// What a read of sale lines found pending (without a consumption row) among
// the lines of products with a recipe. The lines of a sale not completed
// are passed over: should it become completed, the file's log of sales
// changed says so.
struct RsPendingLines {
    std::vector<qint64> bookable;     // completed, and their version takes something: row ids, ascending
    QSet<QString> materials;          // what the bookable lines take
    qint64 reached = 0;               // how far the range was read (see findPendingSaleLines)
    qint64 passed = 0;                // row ids passed
};

// What booking a list of lines did.
struct RsBooked {
    qint64 consumed = 0;               // sale lines booked
    std::vector<qint64> left;          // lines the budget left for later, in their order
};

// A consumption row to give back: its sale is no longer completed.
struct RsGiveBack {
    QString id;
    QString eventId;
    QString materialId;
    QString warehouseId;
    double quantity = 0.0;
    std::optional<double> unitCost;
};

namespace stock {

// The sale line written last; none when there is none.
std::optional<RsSaleLineMark> lastSaleLine(db::Session& s, AppDatabase& db);
// Whether the line at that row id is still the one with that id (always
// before the first line).
bool saleLineStillAt(db::Session& s, AppDatabase& db, const RsSaleLineMark& mark);
// The sale line of the consumption row the scope wrote last; none before
// the first. A hint of where booking stopped, never a promise: a restore
// writes lines back in another order and a booking may have taken newer
// lines before older ones.
std::optional<RsSaleLineMark> lastBookedSaleLine(db::Session& s, AppDatabase& db, const StockScope& scope);
// Whether any sale has been booked with the recipe version.
bool versionBooked(db::Session& s, AppDatabase& db, const QString& versionId);

// Reads the range's pending lines, a slice of row ids at a time, only
// reading, until it is read, `maxLines` row ids are passed or the deadline
// has passed. Ascending, `reached` is how far up it read; descending (from
// the top down), how far down: the range left is (after, reached].
RsPendingLines findPendingSaleLines(db::Session& s, AppDatabase& db, const RsRecipeBook& book,
                                    const RsSaleLineRange& range, bool descending, qint64 maxLines,
                                    const QDeadlineTimer& deadline);

// How many sale lines of these products there are at row ids in
// (after, upTo], booked or not: read from the lines' index by product.
qint64 saleLinesOf(db::Session& s, AppDatabase& db, const std::vector<QString>& products, qint64 after, qint64 upTo);

// The pending lines of these sales (whose status changed), read through
// their sale; `reached` and `passed` stay 0.
RsPendingLines findPendingLinesOfSales(db::Session& s, AppDatabase& db, const RsRecipeBook& book,
                                       const std::vector<QString>& saleIds);

// Books the lines at these row ids that are still pending, completed and
// given something to take by the version valid at the sale's moment, each
// once, into the warehouse: a consumption row per material and a
// "SALE_THEORETICAL" movement dated at the sale. A slice at a time, the
// first small, while the budget lasts: the rest is left. Unit costs come
// from (and go into) the cache. Run it inside a transaction.
RsBooked bookSaleLinesAt(db::Session& s, const StockJob& job, const RsRecipeBook& book, const QString& warehouseId,
                         const std::vector<qint64>& rowIds, const RsStepBudget& budget, RsUnitCosts& costCache,
                         const QString& costingMethod);

// Sales changed their status: the file's log of such changes, from every
// program that writes to it, read past a position.
struct RsSaleChanges {
    std::vector<QString> sales; // once each, in the order of their first change read
    qint64 reached = 0;         // the log's position read up to
    qint64 rows = 0;            // changes read: a sale changed twice counts twice
};
// The log's last position; 0 while it is empty.
qint64 lastSaleChange(db::Session& s, AppDatabase& db);
// At most `limit` changes past `after`.
RsSaleChanges saleChangesAfter(db::Session& s, AppDatabase& db, qint64 after, qint64 limit);

// The sales not completed, by id past `after` (from the first when empty),
// at most `limit` of them: every such sale is followed once after a start.
std::vector<QString> salesNotCompleted(db::Session& s, AppDatabase& db, const QString& after, qint64 limit);
// The consumption rows to give back among these sales': not given back yet,
// of the scope, their sale no longer completed. Only reads.
std::vector<RsGiveBack> consumptionToGiveBack(db::Session& s, const StockJob& job, const std::vector<QString>& saleIds);
// Gives each back with a "RETURN" movement dated now and marks it given
// back, unless that was done already or its sale is completed again: a
// slice at a time, while the budget lasts; the rest is left. Run it inside
// a transaction.
struct RsGivenBack {
    qint64 given = 0;
    std::vector<RsGiveBack> left;
};
RsGivenBack giveBack(db::Session& s, const StockJob& job, const std::vector<RsGiveBack>& rows,
                     const RsStepBudget& budget);

} // namespace stock

} // namespace norvelle
