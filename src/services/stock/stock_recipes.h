#pragma once

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_recipe_records.h"
#include "services/stock/stock_scope.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

inline const QString kRsYieldNotPositiveText = QStringLiteral("الإنتاجية يجب أن تكون أكبر من صفر");
inline const QString kRsRecipeQuantityNotPositiveText = QStringLiteral("كمية كل مادة في الوصفة يجب أن تكون أكبر من صفر");
inline const QString kRsWasteNegativeText = QStringLiteral("نسبة الهدر لا يمكن أن تكون سالبة");

// Whether a yield can divide a recipe: within range, and not so small a
// positive number that one portion would take more than any stock holds.
// One of 0 or less is in range: it counts as 1 while typed, and a save
// refuses it in its own words.
inline bool rsYieldInRange(double yieldQuantity)
{
    return rsNumberInRange(yieldQuantity) && !(yieldQuantity > 0.0 && yieldQuantity < 1.0 / kRsLargestNumber);
}

namespace stock {

// The yield a quantity is divided by: a stored yield not above 0 counts as 1.
inline double effectiveYield(double yieldQuantity)
{
    return yieldQuantity > 0.0 ? yieldQuantity : 1.0;
}

// What one recipe line takes for `sold` portions of a recipe of `yield`.
inline double lineRequirement(double quantity, double wastePercent, double sold, double yieldQuantity)
{
    return quantity * (1.0 + wastePercent / 100.0) * sold / effectiveYield(yieldQuantity);
}

// Refuses, with its Arabic text, a line quantity not above 0, a negative
// waste percent and any number not finite or beyond the largest the module
// takes: what a recipe cost is never worked out from.
void checkRecipeLines(const std::vector<RsRecipeLineInput>& lines);
// The lines' refusals, and those of a yield out of range or not above 0.
void checkRecipeInput(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity);
// What a recipe cost is not worked out from: the lines' refusals, and a
// yield out of range (one of 0 or less is costed as 1).
void checkRecipeCostInput(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity);

// What saving a recipe did: the version written, and whether its lines
// apply to sales made before (a product's first recipe, or lines given to a
// version that had none), which are then booked.
struct RsSavedRecipe {
    QString recipeId;
    bool appliesToEarlierSales = false;
};

// Writes the lines to the product's active version when no sale has used it
// (audited "Recipe changed"), else to a new version from the job's moment,
// which closes the active one there (audited "Recipe created" for the
// product's first, "Recipe version created" after). Checks the input first.
// Run it as one transaction.
RsSavedRecipe saveRecipe(db::Session& s, const StockJob& job, const std::vector<RsRecipeLineInput>& lines,
                   const QString& name, const QString& productId, const std::optional<QString>& userId,
                   double yieldQuantity);

// The product's version valid at the moment: the highest number among those
// started at or before it and not yet closed then; none when none is.
std::optional<LocalRsRecipe> recipeAt(db::Session& s, AppDatabase& db, const QString& productId, const QDateTime& at);
// The lines of one version.
std::vector<LocalRsRecipeItem> recipeItems(db::Session& s, AppDatabase& db, const QString& recipeId);
// The product's versions, highest number first.
RsLiveRows<LocalRsRecipe> watchRecipeVersions(AppDatabase& db, const QString& productId);

} // namespace stock

} // namespace norvelle
