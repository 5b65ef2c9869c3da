#pragma once

#include "services/stock/stock_recipe_records.h"
#include "services/stock/stock_scope.h"

#include <QString>

#include <vector>

namespace norvelle {

namespace stock {

// The unit cost now of each distinct material, by the costing method.
RsUnitCosts unitCostsFor(db::Session& s, AppDatabase& db, const std::vector<QString>& materialIds,
                         const QString& costingMethod);

// The cost of one portion of the lines at today's unit costs. A material
// without a cost is listed by name in missing ("؟" when it is not one of
// the tenant's materials) and left out of the total.
RsRecipeCost computeRecipeCost(db::Session& s, AppDatabase& db, const StockScope& scope,
                               const std::vector<RsRecipeLineInput>& lines, double yieldQuantity,
                               const QString& costingMethod);

} // namespace stock

} // namespace norvelle
