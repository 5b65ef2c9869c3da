#include "services/stock/stock_recipe_cost.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_recipes.h"

#include <QHash>

namespace norvelle::stock {

RsUnitCosts unitCostsFor(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds,
                         const QString& costingMethod)
{
    RsUnitCosts costs;
    for (const QString& id : materialIds) {
        if (!costs.contains(id))
            costs.insert(id, currentUnitCost(s, db, id, costingMethod));
    }
    return costs;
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
    if (!ids.empty()) {
        for (const LocalRsMaterial& material : s.get(db::select(t).where(scope.limit(t.beneficiaryId) && t.id.isIn(ids))))
            names.insert(material.id, material.name);
    }

    RsRecipeCost result;
    result.lines.reserve(lines.size());
    for (const RsRecipeLineInput& line : lines) {
        const std::optional<double> unitCost = costs.value(line.materialId);
        if (!unitCost) {
            result.missing.append(names.value(line.materialId, QStringLiteral("؟")));
            result.lines.push_back({line.materialId, std::nullopt});
            continue;
        }
        const double cost = lineRequirement(line.quantity, line.wastePercent, 1.0, yieldQuantity) * *unitCost;
        result.lines.push_back({line.materialId, cost});
        result.total += cost;
    }
    return result;
}

} // namespace norvelle::stock
