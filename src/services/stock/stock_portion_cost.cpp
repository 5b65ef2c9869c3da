/*
 * Prices one portion of a recipe from preloaded materials and unit costs, without reading the
 * database.
 */
#include "services/stock/stock_portion_cost.h"

namespace norvelle::stock {

RsRecipeCost portionCost(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity,
                         const QHash<QString, LocalRsMaterial>& materials, const RsUnitCosts& unitCosts)
{
    const double portions = yieldQuantity > 0.0 ? yieldQuantity : 1.0;
    RsRecipeCost cost;
    cost.lines.reserve(lines.size());
    for (const RsRecipeLineInput& line : lines) {
        const std::optional<double> unitCost = unitCosts.value(line.materialId);
        // An unpriced material still gets a line, so the result keeps one line per input line, in
        // input order.
        if (!unitCost) {
            const auto material = materials.constFind(line.materialId);
            cost.missing.append(material != materials.cend() ? material->name : QStringLiteral("؟"));
            cost.lines.push_back({line.materialId, std::nullopt});
            continue;
        }
        // For example, 200 g with 10 % waste, a yield of 4 and a cost of 0.05 per g gives 200 ×
        // 1.1 / 4 × 0.05 = 2.75.
        const double lineCost = line.quantity * (1.0 + line.wastePercent / 100.0) / portions * *unitCost;
        cost.lines.push_back({line.materialId, lineCost});
        cost.total += lineCost;
    }
    return cost;
}

} // namespace norvelle::stock
