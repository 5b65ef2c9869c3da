#include "services/stock/restaurant_service.h"

#include <stdexcept>

namespace norvelle {

namespace {
[[noreturn]] void rsOperationNotBuiltYet()
{
    throw std::logic_error("not built yet");
}
} // namespace

QCoro::Task<QString> RestaurantService::createPurchase(RsPurchaseInput purchase, std::optional<QString> userId)
{
    Q_UNUSED(purchase);
    Q_UNUSED(userId);
    rsOperationNotBuiltYet();
    co_return QString();
}

QCoro::Task<void> RestaurantService::voidPurchase(QString purchaseId, std::optional<QString> userId)
{
    Q_UNUSED(purchaseId);
    Q_UNUSED(userId);
    rsOperationNotBuiltYet();
    co_return;
}

RsLiveRows<LocalRsPurchase> RestaurantService::watchPurchases() const
{
    auto& t = m_db->localRsPurchases();
    return db::watch(*m_db, db::select(t).where(m_scope.limit(t.beneficiaryId)).orderBy({t.purchaseDate.desc()}).limit(200));
}

QCoro::Task<std::vector<LocalRsPurchaseItem>> RestaurantService::purchaseItems(QString purchaseId) const
{
    Q_UNUSED(purchaseId);
    rsOperationNotBuiltYet();
    co_return std::vector<LocalRsPurchaseItem>{};
}

QCoro::Task<void> RestaurantService::transfer(QString fromWarehouseId, QString materialId, QString toWarehouseId,
                                              std::optional<QString> userId, double quantity)
{
    Q_UNUSED(fromWarehouseId);
    Q_UNUSED(materialId);
    Q_UNUSED(toWarehouseId);
    Q_UNUSED(userId);
    Q_UNUSED(quantity);
    rsOperationNotBuiltYet();
    co_return;
}

QCoro::Task<void> RestaurantService::adjustStock(bool addsStock, QString materialId, QString reason,
                                                 std::optional<QString> userId, QString warehouseId, double quantity)
{
    Q_UNUSED(addsStock);
    Q_UNUSED(materialId);
    Q_UNUSED(reason);
    Q_UNUSED(userId);
    Q_UNUSED(warehouseId);
    Q_UNUSED(quantity);
    rsOperationNotBuiltYet();
    co_return;
}

QCoro::Task<void> RestaurantService::recordWaste(QString materialId, std::optional<QString> notes, QString reason,
                                                 std::optional<QString> userId, QString warehouseId, double quantity)
{
    Q_UNUSED(materialId);
    Q_UNUSED(notes);
    Q_UNUSED(reason);
    Q_UNUSED(userId);
    Q_UNUSED(warehouseId);
    Q_UNUSED(quantity);
    rsOperationNotBuiltYet();
    co_return;
}

RsLiveRows<LocalRsWasteData> RestaurantService::watchWaste() const
{
    auto& t = m_db->localRsWaste();
    return db::watch(*m_db, db::select(t).where(m_scope.limit(t.beneficiaryId)).orderBy({t.wasteDate.desc()}).limit(300));
}

QCoro::Task<std::vector<RsCountRow>> RestaurantService::countSheet(QString warehouseId, QDateTime until)
{
    Q_UNUSED(warehouseId);
    Q_UNUSED(until);
    rsOperationNotBuiltYet();
    co_return std::vector<RsCountRow>{};
}

QCoro::Task<QString> RestaurantService::approveCount(std::vector<RsCountedQuantity> counted, QDateTime countDate,
                                                     std::optional<QString> userId, QString warehouseId)
{
    Q_UNUSED(counted);
    Q_UNUSED(countDate);
    Q_UNUSED(userId);
    Q_UNUSED(warehouseId);
    rsOperationNotBuiltYet();
    co_return QString();
}

QCoro::Task<void> RestaurantService::addExpense(QString category, std::optional<QString> description,
                                                std::optional<QString> userId, double amount)
{
    Q_UNUSED(category);
    Q_UNUSED(description);
    Q_UNUSED(userId);
    Q_UNUSED(amount);
    rsOperationNotBuiltYet();
    co_return;
}

QCoro::Task<void> RestaurantService::voidExpense(QString expenseId, std::optional<QString> userId)
{
    Q_UNUSED(expenseId);
    Q_UNUSED(userId);
    rsOperationNotBuiltYet();
    co_return;
}

RsLiveRows<LocalRsExpense> RestaurantService::watchExpenses() const
{
    auto& t = m_db->localRsExpenses();
    return db::watch(*m_db, db::select(t).where(m_scope.limit(t.beneficiaryId)).orderBy({t.expenseDate.desc()}).limit(300));
}

} // namespace norvelle
