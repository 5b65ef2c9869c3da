/*
 * Validates recipe input and keeps each product's recipe as numbered versions, each with a
 * validity window. saveRecipe rewrites the active version in place while no theoretical
 * consumption row points at it. Otherwise it closes that version at the job's moment and inserts
 * the next number; either way it then writes the lines. recipeAt picks the version valid at a
 * moment by walking the versions from the highest number down. The check functions throw
 * RsArgumentError with Arabic texts, so callers run them before anything is written.
 */
#include "services/stock/stock_recipes.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_audit.h"

#include <cmath>

namespace norvelle::stock {

namespace {

const QString kRecipeAuditEntity = QStringLiteral("recipe");
const QString kRecipeYieldUnit = QStringLiteral("portion");

// The start of the first version of every product: earlier sales than the
// first recipe are consumed with it too.
QDateTime recipeChainStart()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
}

} // namespace

void checkRecipeLines(const std::vector<RsRecipeLineInput>& lines)
{
    for (const RsRecipeLineInput& line : lines) {
        if (!rsNumberInRange(line.quantity) || !rsNumberInRange(line.wastePercent))
            throw RsArgumentError(kRsInvalidNumberText);
        // Written as a negation so that a NaN is refused here too; a quantity of 0 throws the
        // not-positive text.
        if (!(line.quantity > 0.0))
            throw RsArgumentError(kRsRecipeQuantityNotPositiveText);
        // A waste of 0 is accepted; only a value below 0 is refused.
        if (line.wastePercent < 0.0)
            throw RsArgumentError(kRsWasteNegativeText);
    }
}

void checkRecipeInput(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity)
{
    if (!rsYieldInRange(yieldQuantity))
        throw RsArgumentError(kRsInvalidNumberText);
    // The range check comes first, so an out-of-range yield reports the invalid-number text, not
    // the not-positive one.
    if (!(yieldQuantity > 0.0))
        throw RsArgumentError(kRsYieldNotPositiveText);
    checkRecipeLines(lines);
}

void checkRecipeCostInput(const std::vector<RsRecipeLineInput>& lines, double yieldQuantity)
{
    // Unlike checkRecipeInput, a yield of 0 or less passes here, so a recipe can be priced while
    // its yield is still being typed.
    if (!rsYieldInRange(yieldQuantity))
        throw RsArgumentError(kRsInvalidNumberText);
    checkRecipeLines(lines);
}

RsSavedRecipe saveRecipe(db::Session& s, const StockJob& job, const std::vector<RsRecipeLineInput>& lines,
                   const QString& name, const QString& productId, const std::optional<QString>& userId,
                   double yieldQuantity)
{
    checkRecipeInput(lines, yieldQuantity);
    auto& recipes = job.db.localRsRecipes();
    auto& theoretical = job.db.localRsTheoretical();
    // Only the first active row is read; saveRecipe keeps one active version per product by
    // deactivating the old one before inserting the new.
    const auto active =
        s.get(db::select(recipes).where(recipes.productId.equals(productId) && recipes.isActive.equals(true)).limit(1));
    // Any theoretical row referring to the active version means sales were consumed with it, so
    // its lines must not change.
    const bool inUse = !active.empty()
                       && !s.get(db::select(theoretical).where(theoretical.recipeId.equals(active.front().id)).limit(1))
                               .empty();

    auto& items = job.db.localRsRecipeItems();
    // Worked out before the in-place branch deletes the items; computed afterwards it would always
    // be false.
    const bool hadLines = !active.empty() && !s.get(db::select(items).where(items.recipeId.equals(active.front().id)).limit(1)).empty();
    QString recipeId;
    if (!active.empty() && !inUse) {
        // No sale has been consumed with it: the version itself changes.
        recipeId = active.front().id;
        LocalRsRecipesCompanion change;
        change.name = name;
        change.yieldQuantity = yieldQuantity;
        change.yieldUnit = kRecipeYieldUnit;
        s.update(recipes.id.equals(recipeId), change);
        // The old lines go so that the loop below writes the complete new set instead of appending
        // to it.
        s.deleteWhere(items, items.recipeId.equals(recipeId));
        writeAudit(s, job, {userId, RsAuditAction::recipeChanged, kRecipeAuditEntity, recipeId, std::nullopt, std::nullopt});
    } else {
        qint64 number = 1;
        if (!active.empty()) {
            // Sales were consumed with it: it stays as it was, valid until now.
            LocalRsRecipesCompanion close;
            close.isActive = false;
            close.effectiveTo = std::optional(job.now);
            s.update(recipes.id.equals(active.front().id), close);
            // Numbering continues from the closed version: with v3 active, the new row is v4 and
            // starts at the moment v3 ends.
            number = active.front().versionNumber + 1;
        }
        recipeId = job.newId();
        auto row = LocalRsRecipesCompanion::insert(recipeId, productId, name,
                                                   active.empty() ? recipeChainStart() : job.now, job.now);
        row.beneficiaryId = job.scope.stamp();
        row.versionNumber = number;
        row.yieldQuantity = yieldQuantity;
        row.yieldUnit = kRecipeYieldUnit;
        row.isActive = true;
        s.insert(row);
        writeAudit(s, job,
                   {userId, active.empty() ? RsAuditAction::recipeCreated : RsAuditAction::recipeVersionCreated,
                    kRecipeAuditEntity, recipeId, std::nullopt, QStringLiteral("v%1").arg(number)});
    }

    for (const RsRecipeLineInput& line : lines) {
        auto item = LocalRsRecipeItemsCompanion::insert(job.newId(), recipeId, line.materialId, line.quantity, line.unit);
        item.wastePercent = line.wastePercent;
        s.insert(item);
    }
    // True only when lines are given and the version had none: a first save with lines gives true,
    // and a new version replacing one with lines gives false.
    return {recipeId, !lines.empty() && !hadLines};
}

std::optional<LocalRsRecipe> recipeAt(db::Session& s, AppDatabase& db, const QString& productId, const QDateTime& at)
{
    auto& t = db.localRsRecipes();
    const auto versions = s.get(db::select(t)
                                    .where(t.productId.equals(productId) && t.effectiveFrom.isSmallerOrEqual(at))
                                    .orderBy({t.versionNumber.desc()}));
    for (const LocalRsRecipe& version : versions) {
        // An open version, or one closed strictly after the moment, is valid at it; one closed
        // exactly at it is not.
        if (!version.effectiveTo || *version.effectiveTo > at)
            return version;
    }
    return std::nullopt;
}

std::vector<LocalRsRecipeItem> recipeItems(db::Session& s, AppDatabase& db, const QString& recipeId)
{
    auto& t = db.localRsRecipeItems();
    return s.get(db::select(t).where(t.recipeId.equals(recipeId)));
}

RsLiveRows<LocalRsRecipe> watchRecipeVersions(AppDatabase& db, const QString& productId)
{
    auto& t = db.localRsRecipes();
    return db::watch(db, db::select(t).where(t.productId.equals(productId)).orderBy({t.versionNumber.desc()}));
}

} // namespace norvelle::stock
