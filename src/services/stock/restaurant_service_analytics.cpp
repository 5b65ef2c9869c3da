#include "services/stock/restaurant_service.h"

namespace norvelle {

// The read side of the service: each query is one job on the database's
// worker, after the pending sales are booked where the figures need them.

QCoro::Task<RsDashboard> RestaurantService::dashboard(QDateTime start, QDateTime end)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    co_return RsDashboard{};
}

QCoro::Task<std::vector<RsProfitRow>> RestaurantService::productProfitability(QDateTime start, QDateTime end)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    co_return std::vector<RsProfitRow>{};
}

QCoro::Task<std::vector<RsUsageRow>> RestaurantService::theoreticalUsage(QDateTime start, QDateTime end,
                                                                         RsUsageFilter filter)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    Q_UNUSED(filter);
    co_return std::vector<RsUsageRow>{};
}

QCoro::Task<std::vector<RsVarianceRow>> RestaurantService::variance(QDateTime start, QDateTime end,
                                                                    RsUsageFilter filter)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    Q_UNUSED(filter);
    co_return std::vector<RsVarianceRow>{};
}

QCoro::Task<RsUsageMap> RestaurantService::actualUsageQty(QDateTime start, QDateTime end,
                                                          std::optional<QString> warehouseId,
                                                          std::optional<QString> materialId) const
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    Q_UNUSED(warehouseId);
    Q_UNUSED(materialId);
    co_return RsUsageMap{};
}

QCoro::Task<std::vector<RsStockRow>> RestaurantService::stockReport(std::optional<QString> warehouseId)
{
    Q_UNUSED(warehouseId);
    co_return std::vector<RsStockRow>{};
}

QCoro::Task<std::vector<LocalRsWasteData>> RestaurantService::wasteRows(QDateTime start, QDateTime end,
                                                                        std::optional<QString> warehouseId,
                                                                        std::optional<QString> materialId) const
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    Q_UNUSED(warehouseId);
    Q_UNUSED(materialId);
    co_return std::vector<LocalRsWasteData>{};
}

QCoro::Task<double> RestaurantService::salesTotal(QDateTime start, QDateTime end) const
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    co_return 0.0;
}

QCoro::Task<RsCappedList<LocalRsMovement>> RestaurantService::movements(RsMovementQuery query) const
{
    Q_UNUSED(query);
    co_return RsCappedList<LocalRsMovement>{};
}

QCoro::Task<RsCappedList<LocalRsAuditData>> RestaurantService::auditLog() const
{
    co_return RsCappedList<LocalRsAuditData>{};
}

QCoro::Task<std::vector<LocalRsExpense>> RestaurantService::expensesInRange(QDateTime start, QDateTime end) const
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    co_return std::vector<LocalRsExpense>{};
}

QCoro::Task<std::vector<LocalRsPurchase>> RestaurantService::purchasesInRange(QDateTime start, QDateTime end,
                                                                              std::optional<QString> warehouseId) const
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    Q_UNUSED(warehouseId);
    co_return std::vector<LocalRsPurchase>{};
}

} // namespace norvelle
