/*
 * Adds up what a cart's products need of each material, by the recipe valid at the job's moment,
 * and compares it with what the warehouse holds. Only materials found short are turned into texts,
 * in the order they were first needed.
 */
#include "services/stock/stock_cart_check.h"

#include "services/stock/rs_units.h"
#include "services/stock/stock_ledger.h"
#include "services/stock/stock_recipes.h"

#include <QHash>

namespace norvelle::stock {

QStringList shortagesForCart(db::Session& s, const StockJob& job, const QString& warehouseId,
                             const std::vector<CartStockLine>& lines)
{
    // QHash keeps no order, so this list keeps the order in which materials are first met.
    std::vector<QString> order; // materials in the order first needed
    QHash<QString, double> required;
    for (const CartStockLine& line : lines) {
        const std::optional<LocalRsRecipe> version = recipeAt(s, job.db, line.productId, job.now);
        if (!version)
            continue;
        for (const LocalRsRecipeItem& item : recipeItems(s, job.db, version->id)) {
            auto need = required.find(item.materialId);
            if (need == required.end()) {
                order.push_back(item.materialId);
                need = required.insert(item.materialId, 0.0);
            }
            *need += lineRequirement(item.quantity, item.wastePercent, line.quantity, version->yieldQuantity);
        }
    }
    // No product has a recipe with items, so no stock or material rows are read.
    if (order.empty())
        return {};

    RsStockFilter filter;
    filter.warehouseId = warehouseId;
    filter.materialIds = order;
    const RsStockMap available = stockMap(s, job.db, job.scope, filter);
    auto& t = job.db.localRsMaterials();
    QHash<QString, LocalRsMaterial> materials;
    for (LocalRsMaterial& material : s.get(db::select(t).where(job.scope.limit(t.beneficiaryId) && t.id.isIn(order))))
        materials.insert(material.id, std::move(material));

    QStringList shortages;
    for (const QString& materialId : order) {
        // A material with no stock row counts as zero on hand.
        const double onHand = available.value(materialId, 0.0);
        const double needed = required.value(materialId);
        // Holding exactly the amount needed counts as enough.
        if (!(onHand < needed))
            continue;
        // A material not found within the job's scope is shown by its id, in grams.
        const auto material = materials.constFind(materialId);
        const bool known = material != materials.constEnd();
        const QString unit = known ? material->baseUnit : RsUnits::grams;
        shortages.append((known ? material->name : materialId) + QStringLiteral(": المتاح ")
                         + RsUnits::display(unit, onHand) + QStringLiteral(" والمطلوب ") + RsUnits::display(unit, needed));
    }
    return shortages;
}

} // namespace norvelle::stock
