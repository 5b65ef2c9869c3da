#include "services/stock/restaurant_service.h"

#include "services/stock/stock_sales_sync.h"

#include <stdexcept>

namespace norvelle {

namespace {
[[noreturn]] void rsRecipesNotBuiltYet()
{
    throw std::logic_error("not built yet");
}
} // namespace

QCoro::Task<QString> RestaurantService::saveRecipe(std::vector<RsRecipeLineInput> lines, QString name,
                                                   QString productId, std::optional<QString> userId,
                                                   double yieldQuantity)
{
    Q_UNUSED(lines);
    Q_UNUSED(name);
    Q_UNUSED(productId);
    Q_UNUSED(userId);
    Q_UNUSED(yieldQuantity);
    rsRecipesNotBuiltYet();
    co_return QString();
}

QCoro::Task<std::optional<LocalRsRecipe>> RestaurantService::recipeFor(QString productId) const
{
    Q_UNUSED(productId);
    co_return std::nullopt;
}

QCoro::Task<std::vector<LocalRsRecipeItem>> RestaurantService::recipeItems(QString recipeId) const
{
    Q_UNUSED(recipeId);
    co_return std::vector<LocalRsRecipeItem>{};
}

RsLiveRows<LocalRsRecipe> RestaurantService::watchRecipeVersions(QString productId) const
{
    Q_UNUSED(productId);
    rsRecipesNotBuiltYet();
}

QCoro::Task<RsRecipeCost> RestaurantService::computeRecipeCost(std::vector<RsRecipeLineInput> lines,
                                                               double yieldQuantity) const
{
    Q_UNUSED(lines);
    Q_UNUSED(yieldQuantity);
    co_return RsRecipeCost{};
}

QCoro::Task<RsUnitCosts> RestaurantService::unitCostsFor(std::vector<QString> materialIds) const
{
    Q_UNUSED(materialIds);
    co_return RsUnitCosts{};
}

QCoro::Task<void> RestaurantService::syncSales()
{
    co_return;
}

std::shared_ptr<RsConsumptionProgress> RestaurantService::consumptionProgress() const
{
    return m_sync->progress();
}

} // namespace norvelle
