/*
 * Prices one portion of a recipe's lines. It collects the lines' material ids and gets their
 * current unit costs by the costing method. It then fetches only those materials' names within the
 * tenant's scope. Lines, yield, names and costs go to portionCost, which builds the result.
 */
#include "services/stock/stock_recipe_cost.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_portion_cost.h"

#include <QHash>

namespace norvelle::stock {

RsUnitCosts unitCostsFor(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds,
                         const QString& costingMethod)
{
    return currentUnitCosts(s, db, materialIds, costingMethod);
}

RsRecipeCost computeRecipeCost(db::Session& s, AppDatabase& db, const StockScope& scope,
                               const std::vector<RsRecipeLineInput>& lines, double yieldQuantity,
                               const QString& costingMethod)
{
    std::vector<QString> ids;
    ids.reserve(lines.size());
    for (const RsRecipeLineInput& line : lines)
        ids.push_back(line.materialId);
    const RsUnitCosts costs = unitCostsFor(s, db, ids, costingMethod);

    // Only the names of the lines' materials are needed: the editor prices
    // as the user types, against a list of thousands.
    QHash<QString, QString> names;
    auto& t = db.localRsMaterials();
    // With no lines the name query is skipped, and portionCost gets an empty name table.
    if (!ids.empty()) {
        for (const LocalRsMaterial& material : s.get(db::select(t).where(scope.limit(t.beneficiaryId) && t.id.isIn(ids))))
            names.insert(material.id, material.name);
    }

    return portionCost(lines, yieldQuantity, names, costs);
}

} // namespace norvelle::stock
