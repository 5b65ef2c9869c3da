/*
 * Writes and lists the tenant's expenses. addExpense checks the amount, inserts a row stamped with
 * the scope's tenant and audits it. voidExpense looks the expense up only within that tenant's
 * limit, marks it voided and audits that. watchExpenses returns a live query over the same limit,
 * newest first and capped. Both writers change their row before writing the audit entry, inside
 * the caller's transaction.
 */
#include "services/stock/stock_expenses.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_audit.h"
#include "services/stock/stock_operation_records.h"

#include <cmath>

namespace norvelle::stock {

namespace {
const QString kExpenseEntity = QStringLiteral("expense");
const QString kExpenseVoided = QStringLiteral("voided");
constexpr int kExpenseListLimit = 300;
} // namespace

void addExpense(db::Session& s, const StockJob& job, const QString& category, const std::optional<QString>& description,
                const std::optional<QString>& userId, double amount)
{
    // Zero is accepted; the check runs before newId is drawn or any row is written.
    if (!rsNumberInRange(amount) || amount < 0.0)
        throw RsArgumentError(kRsInvalidAmountText);
    const QString expenseId = job.newId();
    auto row = LocalRsExpensesCompanion::insert(expenseId, category, amount, job.now);
    // voidExpense and watchExpenses filter on this column through scope.limit, so the stamp
    // decides which tenant sees the row.
    row.beneficiaryId = job.scope.stamp();
    row.description = description;
    row.createdBy = userId;
    s.insert(row);
    writeAudit(s, job,
               {userId, RsAuditAction::expenseCreated, kExpenseEntity, expenseId, std::nullopt,
                category + QLatin1Char(' ') + auditNumber(amount)});
}

void voidExpense(db::Session& s, const StockJob& job, const QString& expenseId, const std::optional<QString>& userId)
{
    auto& t = job.db.localRsExpenses();
    const std::optional<LocalRsExpense> expense =
        s.getSingleOrNull(db::select(t).where(t.id.equals(expenseId) && job.scope.limit(t.beneficiaryId)));
    // An id that exists only for another tenant is not found under the limit and throws as
    // unknown.
    if (!expense)
        throw RsArgumentError(kRsUnknownExpenseText);
    // A second void returns here, with no update and no second audit entry.
    if (expense->status == kExpenseVoided)
        return;
    LocalRsExpensesCompanion change;
    change.status = kExpenseVoided;
    s.update(t.id.equals(expenseId), change);
    writeAudit(s, job, {userId, RsAuditAction::expenseVoided, kExpenseEntity, expenseId, std::nullopt, std::nullopt});
}

RsLiveRows<LocalRsExpense> watchExpenses(AppDatabase& db, const StockScope& scope)
{
    auto& t = db.localRsExpenses();
    return db::watch(db, db::select(t)
                             .where(scope.limit(t.beneficiaryId))
                             .orderBy({t.expenseDate.desc()})
                             .limit(kExpenseListLimit));
}

} // namespace norvelle::stock
