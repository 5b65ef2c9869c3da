/*
 * RestaurantService's stock operations (purchases, transfers, adjustments, waste, counts and
 * expenses). Each coroutine captures its arguments and a stockJob() by value into a lambda, then
 * runs that lambda on m_db, either as a transaction for writes or through run for reads. Purchases
 * and counts first await a sales booking through m_sync, so the ledger already holds the sales its
 * write is measured against. Transfers, adjustments, waste and expenses write at once. The watch
 * methods hand back live rows scoped to m_scope and do not suspend.
 */
#include "services/stock/restaurant_service.h"

#include "services/stock/stock_adjustments.h"
#include "services/stock/stock_counts.h"
#include "services/stock/stock_expenses.h"
#include "services/stock/stock_purchases.h"
#include "services/stock/stock_waste.h"

namespace norvelle {

QCoro::Task<QString> RestaurantService::createPurchase(RsPurchaseInput purchase, std::optional<QString> userId)
{
    // Holding a shared pointer to the service keeps its members alive across every co_await below,
    // even if the caller drops its own reference meanwhile.
    const auto self = shared_from_this();
    // The check runs before any await. A purchase it refuses therefore fails without booking sales
    // or opening a transaction.
    stock::checkPurchase(purchase, m_clock->now());
    // The average is taken against what is left after the sales rung so far
    // (older sales a new recipe reaches back to are booked later, at the cost
    // the material has then), from its materials' figures, summed first
    // outside the write lock.
    auto booking = m_sync->syncRecent(salesSyncRequest());
    co_await std::move(booking);
    RsStockFilter filter;
    // emplace sets the list before the loop fills it with each line's material id, one entry per
    // line, repeats included.
    filter.materialIds.emplace();
    for (const RsPurchaseLine& line : purchase.lines)
        filter.materialIds->push_back(line.materialId);
    // The stock map itself is not kept. It is awaited only so its figures are summed before the
    // transaction opens.
    auto summing = stockMap(std::move(filter));
    co_await std::move(summing);
    // The lambda captures no this, only values. The purchase is moved in only after the filter has
    // been built from its lines.
    auto work = [context = stockJob(), purchase = std::move(purchase), userId = std::move(userId)](db::Session& s) {
        return stock::createPurchase(s, context, purchase, userId);
    };
    auto writing = m_db->transaction(std::move(work));
    // The result is the id stock::createPurchase returns from inside the transaction.
    co_return co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::voidPurchase(QString purchaseId, std::optional<QString> userId)
{
    const auto self = shared_from_this();
    // The share leaves the average against what is left after the sales rung
    // so far (see createPurchase); the purchases are averaged again from the
    // running figures, summed first outside the write lock.
    auto booking = m_sync->syncRecent(salesSyncRequest());
    co_await std::move(booking);
    // Unlike createPurchase, this takes no material list: warmUp is awaited as a whole before the
    // transaction.
    co_await warmUp();
    auto work = [context = stockJob(), purchaseId = std::move(purchaseId), userId = std::move(userId)](db::Session& s) {
        stock::voidPurchase(s, context, purchaseId, userId);
    };
    auto writing = m_db->transaction(std::move(work));
    co_await std::move(writing);
}

RsLiveRows<LocalRsPurchase> RestaurantService::watchPurchases() const
{
    // This returns at once with no await, so it needs no shared_from_this.
    return stock::watchPurchases(*m_db, m_scope);
}

QCoro::Task<std::vector<LocalRsPurchaseItem>> RestaurantService::purchaseItems(QString purchaseId) const
{
    const auto self = shared_from_this();
    // The raw AppDatabase pointer is captured because stock::purchaseItems reads through it beside
    // the session. self keeps the service, and so m_db, alive until the read ends.
    auto work = [db = m_db.get(), purchaseId = std::move(purchaseId)](db::Session& s) {
        return stock::purchaseItems(s, *db, purchaseId);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<void> RestaurantService::transfer(QString fromWarehouseId, QString materialId, QString toWarehouseId,
                                              std::optional<QString> userId, double quantity)
{
    const auto self = shared_from_this();
    // The costing method is read once on the calling side. The unit cost the transfer applies
    // therefore follows the method in force at the call. No sales are booked first.
    auto work = [context = stockJob(), method = costingMethod(), fromWarehouseId = std::move(fromWarehouseId),
                 materialId = std::move(materialId), toWarehouseId = std::move(toWarehouseId),
                 userId = std::move(userId), quantity](db::Session& s) {
        stock::transferStock(s, context, method, fromWarehouseId, materialId, toWarehouseId, userId, quantity);
    };
    auto writing = m_db->transaction(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::adjustStock(bool addsStock, QString materialId, QString reason,
                                                 std::optional<QString> userId, QString warehouseId, double quantity)
{
    const auto self = shared_from_this();
    auto work = [context = stockJob(), method = costingMethod(), addsStock, materialId = std::move(materialId),
                 reason = std::move(reason), userId = std::move(userId), warehouseId = std::move(warehouseId),
                 quantity](db::Session& s) {
        // quantity is passed as typed; stock::adjustStock makes it negative when addsStock is
        // false.
        stock::adjustStock(s, context, method, addsStock, materialId, reason, userId, warehouseId, quantity);
    };
    auto writing = m_db->transaction(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::recordWaste(QString materialId, std::optional<QString> notes, QString reason,
                                                 std::optional<QString> userId, QString warehouseId, double quantity)
{
    const auto self = shared_from_this();
    auto work = [context = stockJob(), method = costingMethod(), materialId = std::move(materialId),
                 notes = std::move(notes), reason = std::move(reason), userId = std::move(userId),
                 warehouseId = std::move(warehouseId), quantity](db::Session& s) {
        // Like transfer and adjustStock, this captures the costing method and books no sales
        // before writing.
        stock::recordWaste(s, context, method, materialId, notes, reason, userId, warehouseId, quantity);
    };
    auto writing = m_db->transaction(std::move(work));
    co_await std::move(writing);
}

RsLiveRows<LocalRsWasteData> RestaurantService::watchWaste() const
{
    return stock::watchWaste(*m_db, m_scope);
}

QCoro::Task<std::vector<RsCountRow>> RestaurantService::countSheet(QString warehouseId, QDateTime until,
                                                                    std::shared_ptr<RsBookingWait> wait)
{
    const auto self = shared_from_this();
    // This awaits the full sync rather than syncRecent, handing the caller's wait object to
    // m_sync, so the sheet is read only after that booking finishes.
    auto booking = m_sync->sync(salesSyncRequest(), std::move(wait));
    co_await std::move(booking);
    auto work = [context = stockJob(), warehouseId = std::move(warehouseId), until = std::move(until)](db::Session& s) {
        return stock::countSheet(s, context, warehouseId, until);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<QString> RestaurantService::approveCount(std::vector<RsCountedQuantity> counted, QDateTime countDate,
                                                     std::optional<QString> userId, QString warehouseId,
                                                     std::shared_ptr<RsBookingWait> wait)
{
    const auto self = shared_from_this();
    // An invalid date is refused before the sync, so nothing is booked or written for it.
    if (!countDate.isValid())
        throw RsArgumentError(kRsInvalidDateText);
    // Checked on the calling side before any await. Only the checked list, once, reaches the
    // transaction.
    std::vector<RsCountedQuantity> once = stock::checkedCount(counted);
    // The ledger's quantities must include every sale made before the count.
    auto booking = m_sync->sync(salesSyncRequest(), std::move(wait));
    co_await std::move(booking);
    auto work = [context = stockJob(), method = costingMethod(), once = std::move(once),
                 countDate = std::move(countDate), userId = std::move(userId),
                 warehouseId = std::move(warehouseId)](db::Session& s) {
        return stock::approveCount(s, context, method, once, countDate, userId, warehouseId);
    };
    auto writing = m_db->transaction(std::move(work));
    // The result is the id stock::approveCount returns from inside the transaction.
    co_return co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::addExpense(QString category, std::optional<QString> description,
                                                std::optional<QString> userId, double amount)
{
    const auto self = shared_from_this();
    auto work = [context = stockJob(), category = std::move(category), description = std::move(description),
                 userId = std::move(userId), amount](db::Session& s) {
        // No costing method is captured and no sales are booked before an expense is written.
        stock::addExpense(s, context, category, description, userId, amount);
    };
    auto writing = m_db->transaction(std::move(work));
    co_await std::move(writing);
}

QCoro::Task<void> RestaurantService::voidExpense(QString expenseId, std::optional<QString> userId)
{
    const auto self = shared_from_this();
    auto work = [context = stockJob(), expenseId = std::move(expenseId), userId = std::move(userId)](db::Session& s) {
        // Voiding takes the same path as adding: one transaction, with no sales booking first.
        stock::voidExpense(s, context, expenseId, userId);
    };
    auto writing = m_db->transaction(std::move(work));
    co_await std::move(writing);
}

RsLiveRows<LocalRsExpense> RestaurantService::watchExpenses() const
{
    // This returns at once with no await, like watchPurchases and watchWaste.
    return stock::watchExpenses(*m_db, m_scope);
}

} // namespace norvelle
