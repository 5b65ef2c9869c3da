/*
 * Implements the service's analytics queries, each ending in one stock:: function run on the
 * database worker with values copied into its lambda. dashboard, productProfitability,
 * theoreticalUsage, variance and stockReport await syncSales before queuing their read.
 * actualUsageQty, wasteRows, salesTotal, movements, auditLog, expensesInRange and purchasesInRange
 * queue their read at once and are const. Where a costing method or the clock's moment is needed,
 * it is read only after the booking completes.
 */
#include "services/stock/restaurant_service.h"

#include "services/stock/stock_ledger_lists.h"
#include "services/stock/stock_profitability.h"
#include "services/stock/stock_sales_figures.h"
#include "services/stock/stock_usage.h"
#include "services/stock/stock_valuation.h"

namespace norvelle {

// The read side of the service: each query is one job on the database's
// worker, after the pending sales are booked where the figures read the
// ledger's quantities or the consumption. A period is checked before
// anything runs.

QCoro::Task<RsDashboard> RestaurantService::dashboard(QDateTime start, QDateTime end)
{
    const auto self = shared_from_this();
    // The period is checked before syncSales, so an invalid date throws without starting a
    // booking.
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    // If booking fails, the error reaches the caller and no read is queued.
    co_await syncSales();
    // This lambda is built after the await resumes, so the costing method and the moment are those
    // at the end of the booking, not at the call. A method changed while the booking ran is
    // therefore the one used.
    auto work = [db = m_db.get(), scope = m_scope, method = costingMethod(), period, now = m_clock->now()](db::Session& s) {
        return stock::dashboard(s, *db, scope, method, period, now);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<RsProfitRow>> RestaurantService::productProfitability(QDateTime start, QDateTime end)
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    co_await syncSales();
    // The same order as dashboard: check, book, then capture the method and the moment after
    // resuming.
    auto work = [db = m_db.get(), scope = m_scope, method = costingMethod(), period, now = m_clock->now()](db::Session& s) {
        return stock::productProfitability(s, *db, scope, method, period, now);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<RsUsageRow>> RestaurantService::theoreticalUsage(QDateTime start, QDateTime end,
                                                                         RsUsageFilter filter)
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    co_await syncSales();
    // No costing method or moment is captured; stock::theoreticalUsage gets only the scope, the
    // period and the filter.
    auto work = [db = m_db.get(), scope = m_scope, period, filter = std::move(filter)](db::Session& s) {
        return stock::theoreticalUsage(s, *db, scope, period, filter);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<RsVarianceRow>> RestaurantService::variance(QDateTime start, QDateTime end,
                                                                    RsUsageFilter filter)
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    co_await syncSales();
    auto work = [db = m_db.get(), scope = m_scope, method = costingMethod(), period,
                 filter = std::move(filter)](db::Session& s) {
        // Gets the costing method, captured after the booking, but no clock moment.
        return stock::variance(s, *db, scope, method, period, filter);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<RsUsageMap> RestaurantService::actualUsageQty(QDateTime start, QDateTime end,
                                                          std::optional<QString> warehouseId,
                                                          std::optional<QString> materialId) const
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    // No syncSales is awaited before this job, so it reads the ledger as it stands when the job
    // runs.
    auto work = [db = m_db.get(), scope = m_scope, period, warehouseId = std::move(warehouseId),
                 materialId = std::move(materialId)](db::Session& s) {
        return stock::actualUsage(s, *db, scope, period, warehouseId, materialId);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<RsStockRow>> RestaurantService::stockReport(std::optional<QString> warehouseId)
{
    const auto self = shared_from_this();
    // There is no period here, so nothing is checked; the booking still runs before the report
    // reads stock.
    co_await syncSales();
    auto work = [db = m_db.get(), scope = m_scope, method = costingMethod(),
                 warehouseId = std::move(warehouseId)](db::Session& s) {
        return stock::stockReport(s, *db, scope, method, warehouseId);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<LocalRsWasteData>> RestaurantService::wasteRows(QDateTime start, QDateTime end,
                                                                        std::optional<QString> warehouseId,
                                                                        std::optional<QString> materialId) const
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    auto work = [db = m_db.get(), scope = m_scope, period, warehouseId = std::move(warehouseId),
                 materialId = std::move(materialId)](db::Session& s) {
        return stock::wasteRows(s, *db, scope, period, warehouseId, materialId);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<double> RestaurantService::salesTotal(QDateTime start, QDateTime end) const
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    // Runs without a booking; only the scope and the checked period reach stock::salesTotal.
    auto work = [db = m_db.get(), scope = m_scope, period](db::Session& s) {
        return stock::salesTotal(s, *db, scope, period);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<RsCappedList<LocalRsMovement>> RestaurantService::movements(RsMovementQuery query) const
{
    const auto self = shared_from_this();
    // The result of checked is discarded; the call only throws on an invalid pair. A query with
    // only one end set passes to stock::movements unchecked.
    if (query.start && query.end)
        RsPeriod::checked(*query.start, *query.end);
    auto work = [db = m_db.get(), scope = m_scope, query = std::move(query)](db::Session& s) {
        return stock::movements(s, *db, scope, query);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<RsCappedList<LocalRsAuditData>> RestaurantService::auditLog() const
{
    const auto self = shared_from_this();
    // Takes neither a period nor a booking; only the scope limits the entries read.
    auto work = [db = m_db.get(), scope = m_scope](db::Session& s) { return stock::auditLog(s, *db, scope); };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<LocalRsExpense>> RestaurantService::expensesInRange(QDateTime start, QDateTime end) const
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    auto work = [db = m_db.get(), scope = m_scope, period](db::Session& s) {
        return stock::expensesInRange(s, *db, scope, period);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<LocalRsPurchase>> RestaurantService::purchasesInRange(QDateTime start, QDateTime end,
                                                                              std::optional<QString> warehouseId) const
{
    const auto self = shared_from_this();
    const RsPeriod period = RsPeriod::checked(std::move(start), std::move(end));
    // warehouseId stays optional; an empty one is passed through as it is to
    // stock::purchasesInRange.
    auto work = [db = m_db.get(), scope = m_scope, period, warehouseId = std::move(warehouseId)](db::Session& s) {
        return stock::purchasesInRange(s, *db, scope, period, warehouseId);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

} // namespace norvelle
