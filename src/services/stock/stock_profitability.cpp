/*
 * Builds the per-product profitability list and the dashboard figures of a period.
 * productProfitability takes its candidates from the period's sales first and then from any
 * product with a recipe. It then loads the products, the recipe versions valid at `now`, their
 * lines, the materials and the unit costs once, prices each candidate with portionCost and sorts
 * by revenue. dashboard adds period totals from the other stock functions and draws its top
 * sellers and costliest portions from that list.
 */
#include "services/stock/stock_profitability.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_ledger_lists.h"
#include "services/stock/stock_materials.h"
#include "services/stock/stock_portion_cost.h"
#include "services/stock/stock_sales_figures.h"
#include "services/stock/stock_usage.h"
#include "services/stock/stock_valuation.h"

#include <QSet>

#include <algorithm>

namespace norvelle::stock {

namespace {

// Maximum number of entries in each of the two dashboard lists.
constexpr size_t kDashboardListLength = 5;

// The version of each product valid at `now`: the highest number whose
// validity (from included, to excluded) holds that moment.
QHash<QString, LocalRsRecipe> recipesValidAt(db::Session& s, AppDatabase& db, const std::vector<QString>& productIds,
                                             const QDateTime& now)
{
    auto& r = db.localRsRecipes();
    QHash<QString, LocalRsRecipe> valid;
    // The query keeps only versions that started at or before `now`; the end of validity is tested
    // below.
    for (LocalRsRecipe& version :
         s.get(db::select(r).where(r.productId.isIn(productIds) && r.effectiveFrom.isSmallerOrEqual(now)))) {
        // The end is excluded, so a version ending exactly at `now` is skipped, while one with no
        // end stays.
        if (version.effectiveTo && !(*version.effectiveTo > now))
            continue;
        const auto known = valid.constFind(version.productId);
        // Keeps the highest version number. When versions 2 and 3 are both valid, 3 wins.
        if (known == valid.cend() || known->versionNumber < version.versionNumber)
            valid.insert(version.productId, std::move(version));
    }
    return valid;
}

std::vector<QString> productsWithRecipes(db::Session& s, AppDatabase& db, const StockScope& scope)
{
    auto& r = db.localRsRecipes();
    // Grouping yields each product id once, for every recipe in scope whatever its validity.
    const db::Statement query = db::selectOnly(r)
                                    .columns({{r.productId.expr(), QStringLiteral("product_id")}})
                                    .where(scope.limit(r.beneficiaryId))
                                    .groupBy({r.productId.expr()})
                                    .statement();
    std::vector<QString> ids;
    // Column 0 of each row is the grouped product_id.
    s.connection().forEachRow(query.sql, query.params,
                              [&](const db::SqliteConnection::RowView& row) { ids.push_back(QString::fromUtf8(row.text(0))); });
    return ids;
}

} // namespace

std::vector<RsProfitRow> productProfitability(db::Session& s, AppDatabase& db, const StockScope& scope,
                                              const QString& costingMethod, const RsPeriod& period,
                                              const QDateTime& now)
{
    const std::vector<std::pair<QString, RsProductSales>> sold = productSales(s, db, scope, period);
    const QHash<QString, double> consumed = consumptionCostByProduct(s, db, scope, period);

    // Sold products come first, in the order productSales returns them, and recipe-only products
    // follow. The listed set stops a product from appearing twice.
    std::vector<QString> candidates;
    QSet<QString> listed;
    for (const auto& [productId, sales] : sold) {
        candidates.push_back(productId);
        listed.insert(productId);
    }
    for (QString& productId : productsWithRecipes(s, db, scope)) {
        if (!listed.contains(productId)) {
            listed.insert(productId);
            candidates.push_back(std::move(productId));
        }
    }
    // With no candidates, there is nothing to price and no further reads are made.
    if (candidates.empty())
        return {};

    auto& p = db.localProducts();
    QHash<QString, LocalProduct> products;
    // A candidate missing from this scoped load is dropped when the rows are built.
    for (LocalProduct& product : s.get(db::select(p).where(scope.limit(p.beneficiaryId) && p.id.isIn(candidates))))
        products.insert(product.id, std::move(product));

    const QHash<QString, LocalRsRecipe> recipes = recipesValidAt(s, db, candidates, now);
    std::vector<QString> recipeIds;
    for (const LocalRsRecipe& recipe : recipes)
        recipeIds.push_back(recipe.id);
    auto& items = db.localRsRecipeItems();
    QHash<QString, std::vector<RsRecipeLineInput>> linesOf;
    QSet<QString> usedMaterials;
    // Lines are grouped by recipe id. usedMaterials collects only the materials of the valid
    // versions, so unit costs are worked out for those alone.
    for (LocalRsRecipeItem& item : s.get(db::select(items).where(items.recipeId.isIn(recipeIds)))) {
        usedMaterials.insert(item.materialId);
        linesOf[item.recipeId].push_back({item.materialId, item.quantity, item.unit, item.wastePercent});
    }

    QHash<QString, LocalRsMaterial> materialsById;
    std::vector<LocalRsMaterial> priced;
    // Inactive materials are loaded too, so a switched-off material still named in a recipe keeps
    // its name and its cost.
    for (LocalRsMaterial& material : materials(s, db, scope, false)) {
        if (usedMaterials.contains(material.id))
            priced.push_back(material);
        materialsById.insert(material.id, std::move(material));
    }
    const RsUnitCosts costs = unitCosts(s, db, priced, costingMethod);

    QHash<QString, RsProductSales> salesOf;
    for (const auto& [productId, sales] : sold)
        salesOf.insert(productId, sales);

    std::vector<RsProfitRow> rows;
    for (const QString& productId : candidates) {
        const auto product = products.constFind(productId);
        if (product == products.cend())
            continue;
        RsProfitRow row;
        row.productId = productId;
        row.name = product->name;
        row.price = product->price;
        const auto recipe = recipes.constFind(productId);
        // A product with no valid version leaves recipeCost and costIncomplete as RsProfitRow sets
        // them.
        if (recipe != recipes.cend()) {
            const RsRecipeCost cost =
                portionCost(linesOf.value(recipe->id), recipe->yieldQuantity, materialsById, costs);
            // recipeCost is set only when every line has a cost, so a partial total is never shown
            // as the portion cost.
            if (cost.missing.isEmpty())
                row.recipeCost = cost.total;
            row.costIncomplete = !cost.missing.isEmpty();
        }
        // An unsold product gets a default RsProductSales.
        const RsProductSales sales = salesOf.value(productId);
        row.qtySold = sales.quantity;
        row.revenue = sales.revenue;
        // What the period's sales consumed, or 0 when nothing is recorded for the product.
        row.theoreticalCost = consumed.value(productId, 0.0);
        rows.push_back(std::move(row));
    }
    // The stable sort keeps candidate order among equal revenues; for example, recipe-only
    // products with no sales stay in the order they were found.
    std::stable_sort(rows.begin(), rows.end(), [](const RsProfitRow& a, const RsProfitRow& b) { return a.revenue > b.revenue; });
    return rows;
}

int lowStockCount(db::Session& s, AppDatabase& db, const StockScope& scope)
{
    const RsStockMap onHand = stockMap(s, db, scope, {});
    int low = 0;
    for (LocalRsMaterial& material : materials(s, db, scope, true)) {
        RsStockRow row;
        // A material without an entry counts as 0 on hand.
        row.quantity = onHand.value(material.id, 0.0);
        row.material = std::move(material);
        low += isLowStock(row) ? 1 : 0;
    }
    return low;
}

RsDashboard dashboard(db::Session& s, AppDatabase& db, const StockScope& scope, const QString& costingMethod,
                      const RsPeriod& period, const QDateTime& now)
{
    RsDashboard figures;
    figures.sales = salesTotal(s, db, scope, period);
    figures.materialCost = consumptionCost(s, db, scope, period);
    figures.wasteCost = wasteCost(s, db, scope, period);
    figures.countVariance = countVariance(s, db, scope, period);
    figures.lowStockCount = lowStockCount(s, db, scope);

    std::vector<RsProfitRow> products = productProfitability(s, db, scope, costingMethod, period, now);
    // Ranked by revenue, as the list comes.
    for (const RsProfitRow& row : products) {
        // Stops at five entries; products with nothing sold are passed over.
        if (figures.topSellers.size() == kDashboardListLength)
            break;
        if (row.qtySold > 0.0)
            figures.topSellers.push_back({row.name, row.qtySold});
    }
    // Dropping rows without a complete cost makes the dereferences below valid.
    std::erase_if(products, [](const RsProfitRow& row) { return !row.recipeCost; });
    // Sorted from the highest portion cost down.
    std::stable_sort(products.begin(), products.end(),
                     [](const RsProfitRow& a, const RsProfitRow& b) { return *a.recipeCost > *b.recipeCost; });
    for (const RsProfitRow& row : products) {
        if (figures.topCostly.size() == kDashboardListLength)
            break;
        figures.topCostly.push_back({row.name, *row.recipeCost});
    }
    return figures;
}

} // namespace norvelle::stock
