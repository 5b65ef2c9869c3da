#pragma once

#include "database/app_database.h"
#include "services/stock/stock_recipe_records.h"

#include <QHash>
#include <QString>

#include <vector>

namespace norvelle {

namespace stock {

// The cost of one portion of the lines at the given unit costs, with no
// read of its own, so that a list of products is priced from one load of
// the materials and their costs. A line costs quantity × (1 + waste % / 100)
// / yield × unit cost; a yield not above 0 counts as 1. A material without a
// cost adds a line without cost and its name to the missing ones ("؟" when
// it is not among the materials).
RsRecipeCost portionCost(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity,
                         const QHash<QString, LocalRsMaterial>& materials, const RsUnitCosts& unitCosts);

} // namespace stock

} // namespace norvelle
