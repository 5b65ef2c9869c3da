#include "services/stock/stock_portion_cost.h"

#include "services/stock/stock_recipes.h"

namespace norvelle::stock {

RsRecipeCost portionCost(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity,
                         const QHash<QString, QString>& materialNames, const RsUnitCosts& unitCosts)
{
    RsRecipeCost cost;
    cost.lines.reserve(lines.size());
    for (const RsRecipeLineInput& line : lines) {
        const std::optional<double> unitCost = unitCosts.value(line.materialId);
        if (!unitCost) {
            cost.missing.append(materialNames.value(line.materialId, QStringLiteral("؟")));
            cost.lines.push_back({line.materialId, std::nullopt});
            continue;
        }
        const double lineCost = lineRequirement(line.quantity, line.wastePercent, 1.0, yieldQuantity) * *unitCost;
        cost.lines.push_back({line.materialId, lineCost});
        cost.total += lineCost;
    }
    return cost;
}

} // namespace norvelle::stock
