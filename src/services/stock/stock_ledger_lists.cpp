/*
 * Reads the stock lists and sums that reports show, each limited to the scope's tenant through its
 * beneficiary column. Lists come newest first by their date and, within one date, by rowid, so the
 * row written later comes first; expenses alone come oldest first. Capped lists ask the engine for
 * one row past the cap to learn whether any was left out. Sums run as a single aggregate statement
 * and keep the value it returns, 0 if no row comes back.
 */
#include "services/stock/stock_ledger_lists.h"

#include "services/stock/stock_movement_types.h"

#include <algorithm>

namespace norvelle::stock {

namespace {

// The status an expense must have to be listed among the period's expenses.
const QString kListsPostedExpense = QStringLiteral("posted");

// Rows of one date in the order they were written, the newest first.
const db::OrderingTerm kListsNewestWrittenFirst{QStringLiteral("rowid DESC")};
// The ascending order, for lists read oldest first, so rows of one date keep the order they were
// written in.
const db::OrderingTerm kListsOldestWrittenFirst{QStringLiteral("rowid ASC")};

// One more row than the cap tells whether the cap left any out.
template <typename Table>
RsCappedList<typename Table::Row> cappedRead(db::Session& s, db::Select<Table> query, int cap)
{
    RsCappedList<typename Table::Row> list;
    // The cap is widened before adding one, so a cap at the int maximum still reads its extra row.
    // With cap 50, up to 51 rows come back; a 51st row is dropped and marks the list as capped.
    list.rows = s.get(query.limit(qint64(cap) + 1));
    if (list.rows.size() > size_t(cap)) {
        list.rows.resize(size_t(cap));
        list.capped = true;
    }
    return list;
}

// The callback keeps the first column of the last row it sees; an aggregate without grouping
// yields one row, and the sum stays 0 if none comes.
double sumOver(db::Session& s, const db::AggregateSelect& query)
{
    const db::Statement statement = query.statement();
    double sum = 0.0;
    s.connection().forEachRow(statement.sql, statement.params,
                              [&](const db::SqliteConnection::RowView& row) { sum = row.real(0); });
    return sum;
}

} // namespace

RsCappedList<LocalRsMovement> movements(db::Session& s, AppDatabase& db, const StockScope& scope,
                                        const RsMovementQuery& query)
{
    auto& m = db.localRsMovements();
    db::Expr where = scope.limit(m.beneficiaryId);
    if (query.warehouseId)
        where = where && m.warehouseId.equals(*query.warehouseId);
    if (query.materialId)
        where = where && m.materialId.equals(*query.materialId);
    // The date filter applies only when both ends are given; a start or an end alone selects every
    // date.
    if (query.start && query.end)
        where = where && RsPeriod::checked(*query.start, *query.end).selects(m.movementDate);
    // A negative limit becomes 0, so one row is still read and the empty list is marked capped
    // when the tenant has any matching movement.
    return cappedRead(s, db::select(m).where(where).orderBy({m.movementDate.desc(), kListsNewestWrittenFirst}),
                      std::max(0, query.limit));
}

RsCappedList<LocalRsAuditData> auditLog(db::Session& s, AppDatabase& db, const StockScope& scope)
{
    auto& a = db.localRsAudit();
    return cappedRead(s,
                      db::select(a).where(scope.limit(a.beneficiaryId)).orderBy({a.createdAt.desc(), kListsNewestWrittenFirst}),
                      kRsAuditLogLimit);
}

std::vector<LocalRsWasteData> wasteRows(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period,
                                        const std::optional<QString>& warehouseId,
                                        const std::optional<QString>& materialId)
{
    auto& w = db.localRsWaste();
    db::Expr where = scope.limit(w.beneficiaryId) && period.selects(w.wasteDate);
    if (warehouseId)
        where = where && w.warehouseId.equals(*warehouseId);
    if (materialId)
        where = where && w.materialId.equals(*materialId);
    return s.get(db::select(w).where(where).orderBy({w.wasteDate.desc(), kListsNewestWrittenFirst}));
}

double wasteCost(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period)
{
    auto& w = db.localRsWaste();
    return sumOver(s, db::selectOnly(w)
                          .columns({{w.cost.total(), QStringLiteral("cost")}})
                          .where(scope.limit(w.beneficiaryId) && period.selects(w.wasteDate)));
}

double countVariance(db::Session& s, AppDatabase& db, const StockScope& scope, const RsPeriod& period)
{
    auto& m = db.localRsMovements();
    // A signed quantity at its unit cost: total_cost holds the amount
    // without its sign.
    const db::Expr value{QLatin1String("TOTAL(") + m.quantity.qualifiedSql() + QLatin1String(" * ")
                             + m.unitCost.qualifiedSql() + QLatin1Char(')'),
                         {}};
    // Only count adjustments are summed: -3 at 2.0 and +1 at 2.0 give -6 + 2 = -4.
    return sumOver(s, db::selectOnly(m)
                          .columns({{value, QStringLiteral("value")}})
                          .where(scope.limit(m.beneficiaryId) && period.selects(m.movementDate)
                                 && m.movementType.equals(RsMovementType::countAdjustment)));
}

std::vector<LocalRsExpense> expensesInRange(db::Session& s, AppDatabase& db, const StockScope& scope,
                                            const RsPeriod& period)
{
    auto& e = db.localRsExpenses();
    // Drafts and other statuses are left out; only posted expenses count.
    return s.get(db::select(e)
                     .where(scope.limit(e.beneficiaryId) && period.selects(e.expenseDate)
                            && e.status.equals(kListsPostedExpense))
                     .orderBy({e.expenseDate.asc(), kListsOldestWrittenFirst}));
}

std::vector<LocalRsPurchase> purchasesInRange(db::Session& s, AppDatabase& db, const StockScope& scope,
                                              const RsPeriod& period, const std::optional<QString>& warehouseId)
{
    auto& p = db.localRsPurchases();
    db::Expr where = scope.limit(p.beneficiaryId) && period.selects(p.purchaseDate);
    if (warehouseId)
        where = where && p.warehouseId.equals(*warehouseId);
    return s.get(db::select(p).where(where).orderBy({p.purchaseDate.desc(), kListsNewestWrittenFirst}));
}

} // namespace norvelle::stock
