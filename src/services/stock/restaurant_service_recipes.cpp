#include "services/stock/restaurant_service.h"

#include "services/stock/stock_cart_check.h"
#include "services/stock/stock_recipe_cost.h"
#include "services/stock/stock_recipes.h"
#include "services/stock/stock_sales_sync.h"
#include "services/stock/stock_warehouses.h"

namespace norvelle {

// Recipes, their costs, the booking of sales and the till's stock check.

QCoro::Task<QString> RestaurantService::saveRecipe(std::vector<RsRecipeLineInput> lines, QString name,
                                                   QString productId, std::optional<QString> userId,
                                                   double yieldQuantity)
{
    const auto self = shared_from_this();
    stock::checkRecipeInput(lines, yieldQuantity);
    auto work = [context = stockJob(), lines = std::move(lines), name = std::move(name),
                 productId = std::move(productId), userId = std::move(userId), yieldQuantity](db::Session& s) {
        return stock::saveRecipe(s, context, lines, name, productId, userId, yieldQuantity);
    };
    auto writing = m_db->transaction(std::move(work));
    const stock::RsSavedRecipe saved = co_await std::move(writing);
    // The product's earlier sales are booked now, in the background, rather
    // than all at once at the next sale's stock check.
    if (saved.appliesToEarlierSales)
        m_sync->bookInBackground(salesSyncRequest());
    const QString recipeId = saved.recipeId;
    co_return recipeId;
}

QCoro::Task<std::optional<LocalRsRecipe>> RestaurantService::recipeFor(QString productId) const
{
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), productId = std::move(productId), now = m_clock->now()](db::Session& s) {
        return stock::recipeAt(s, *db, productId, now);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<LocalRsRecipeItem>> RestaurantService::recipeItems(QString recipeId) const
{
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), recipeId = std::move(recipeId)](db::Session& s) {
        return stock::recipeItems(s, *db, recipeId);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

RsLiveRows<LocalRsRecipe> RestaurantService::watchRecipeVersions(QString productId) const
{
    return stock::watchRecipeVersions(*m_db, productId);
}

QCoro::Task<RsRecipeCost> RestaurantService::computeRecipeCost(std::vector<RsRecipeLineInput> lines,
                                                               double yieldQuantity) const
{
    const auto self = shared_from_this();
    // A yield of 0 or less is costed as 1 while it is typed; the lines, and
    // a yield out of range, are refused as a save would refuse them.
    stock::checkRecipeCostInput(lines, yieldQuantity);
    auto work = [db = m_db.get(), scope = m_scope, lines = std::move(lines), yieldQuantity,
                 method = costingMethod()](db::Session& s) {
        return stock::computeRecipeCost(s, *db, scope, lines, yieldQuantity, method);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<RsUnitCosts> RestaurantService::unitCostsFor(std::vector<QString> materialIds) const
{
    const auto self = shared_from_this();
    auto work = [db = m_db.get(), materialIds = std::move(materialIds), method = costingMethod()](db::Session& s) {
        return stock::unitCostsFor(s, *db, materialIds, method);
    };
    auto reading = m_db->run(std::move(work));
    co_return co_await std::move(reading);
}

QCoro::Task<void> RestaurantService::syncSales()
{
    const auto self = shared_from_this();
    auto running = m_sync->sync(salesSyncRequest());
    co_await std::move(running);
}

std::shared_ptr<RsConsumptionProgress> RestaurantService::consumptionProgress() const
{
    return m_sync->progress();
}

QCoro::Task<QStringList> RestaurantService::shortagesForCart(std::vector<CartStockLine> lines)
{
    const auto self = shared_from_this();
    // The sales made so far, not a backlog of older ones a new recipe reaches
    // back to: that goes on booking in the background, a short step at a time.
    auto booking = m_sync->syncRecent(salesSyncRequest());
    co_await std::move(booking);
    // One transaction: the default warehouse is made when the tenant has none.
    auto work = [context = stockJob(), lines = std::move(lines)](db::Session& s) {
        return stock::shortagesForCart(s, context, stock::defaultWarehouseId(s, context), lines);
    };
    auto reading = m_db->transaction(std::move(work));
    co_return co_await std::move(reading);
}

RsSalesSync::Request RestaurantService::salesSyncRequest() const
{
    return {m_db, m_scope, m_newId, m_clock, costingMethod()};
}

} // namespace norvelle
