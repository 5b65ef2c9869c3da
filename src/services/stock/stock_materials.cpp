/*
 * Checks, saves, switches off and lists a tenant's stock materials. saveMaterial validates the
 * numbers first and then takes one of two paths. With no id, it inserts a new row stamped with the
 * job's tenant and audits the creation. With an id, it updates that row, refusing a base-unit
 * change while the ledger figures or a recipe line already hold quantities of the material, and it
 * audits only a change of package price. The list and the live query both limit rows to the
 * scope's tenant and sort them by name.
 */
#include "services/stock/stock_materials.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_audit.h"
#include "services/stock/stock_ledger_figures.h"

#include <cmath>

namespace norvelle::stock {

namespace {

// Entity name written into every audit entry made in this file.
const QString kMaterialEntity = QStringLiteral("material");

// Every number within range; the two stock levels, which the dashboard
// compares stock with, never below 0.
void requireSaneMaterialNumbers(const RsMaterialInput& material)
{
    // The package price is checked only when it is given. The package quantity only has to be in
    // range, while the two stock levels also get a floor of 0.
    const bool inRange = rsNumberInRange(material.packageQuantity) && rsNumberInRange(material.minimumStock)
                         && rsNumberInRange(material.reorderLevel)
                         && (!material.packagePrice || rsNumberInRange(*material.packagePrice));
    // A reorder level of -1 is in range but still throws here.
    if (!inRange || material.minimumStock < 0.0 || material.reorderLevel < 0.0)
        throw RsArgumentError(kRsInvalidNumberText);
}

// Whether quantities of the material are already kept somewhere in its base unit.
bool hasQuantitiesInBaseUnit(db::Session& s, AppDatabase& db, const QString& materialId)
{
    // True as soon as the running figures hold an entry for the material or one recipe line names
    // it. The limit(1) stops the recipe query at the first match.
    auto& recipeLines = db.localRsRecipeItems();
    // The running figures know every material that has a movement; the
    // ledger has no index by material alone.
    return RsLedgerFigures::current(s, db).of(materialId)
           || !s.get(db::select(recipeLines).where(recipeLines.materialId.equals(materialId)).limit(1)).empty();
}

} // namespace

QString saveMaterial(db::Session& s, const StockJob& job, const RsMaterialInput& material,
                     const std::optional<QString>& userId)
{
    // The checks run before either branch, so a rejected material leaves no row and no audit
    // entry.
    requireSaneMaterialNumbers(material);
    if (!material.id) {
        // The name is trimmed, and both timestamps take the job's single clock value.
        auto row = LocalRsMaterialsCompanion::insert(job.newId(), material.name.trimmed(), job.now, job.now);
        // The tenant comes from the job's scope, not from the input.
        row.beneficiaryId = job.scope.stamp();
        row.sku = material.sku;
        row.category = material.category;
        row.baseUnit = material.baseUnit;
        row.purchaseUnit = material.purchaseUnit;
        row.packageQuantity = material.packageQuantity;
        row.packagePrice = material.packagePrice;
        row.minimumStock = material.minimumStock;
        row.reorderLevel = material.reorderLevel;
        row.supplierId = material.supplierId;
        s.insert(row);
        const QString id = row.id.value();
        writeAudit(s, job, {userId, RsAuditAction::materialCreated, kMaterialEntity, id, std::nullopt, material.name});
        return id;
    }

    // Update path: the id names an existing material.
    const QString& id = *material.id;
    auto& t = job.db.localRsMaterials();
    // When no row has this id, previous is empty, and neither the base-unit lock nor the cost
    // audit applies.
    const std::optional<LocalRsMaterial> previous = s.getSingleOrNull(db::select(t).where(t.id.equals(id)));
    // The ledger and recipe lookups run only when the unit actually differs, so ordinary saves
    // skip them.
    if (previous && previous->baseUnit != material.baseUnit && hasQuantitiesInBaseUnit(s, job.db, id))
        throw RsArgumentError(kBaseUnitLockedText);
    // Only the fields assigned below go into the change; the tenant, the active flag and the
    // creation time are not among them.
    LocalRsMaterialsCompanion change;
    change.name = material.name.trimmed();
    change.sku = material.sku;
    change.category = material.category;
    change.baseUnit = material.baseUnit;
    change.purchaseUnit = material.purchaseUnit;
    change.packageQuantity = material.packageQuantity;
    change.packagePrice = material.packagePrice;
    change.minimumStock = material.minimumStock;
    change.reorderLevel = material.reorderLevel;
    change.supplierId = material.supplierId;
    change.updatedAt = job.now;
    s.update(t.id.equals(id), change);
    // Comparing the optionals makes a price going from none to a value count as a change, while an
    // unchanged price writes no audit entry.
    if (previous && previous->packagePrice != material.packagePrice) {
        writeAudit(s, job,
                   {userId, RsAuditAction::materialCostChanged, kMaterialEntity, id,
                    auditNumber(previous->packagePrice), auditNumber(material.packagePrice)});
    }
    return id;
}

// Sets only the active column. The where clause matches on the id alone, with no tenant filter.
void deactivateMaterial(db::Session& s, AppDatabase& db, const QString& materialId)
{
    auto& t = db.localRsMaterials();
    LocalRsMaterialsCompanion change;
    change.active = false;
    s.update(t.id.equals(materialId), change);
}

std::vector<LocalRsMaterial> materials(db::Session& s, AppDatabase& db, const StockScope& scope, bool activeOnly)
{
    auto& t = db.localRsMaterials();
    // Names sort ascending within the scope's tenant.
    auto query = db::select(t).where(scope.limit(t.beneficiaryId)).orderBy({t.name.asc()});
    // Adds a second condition, so only active rows are returned.
    if (activeOnly)
        query.where(t.active.equals(true));
    return s.get(query);
}

RsLiveRows<LocalRsMaterial> watchMaterials(AppDatabase& db, const StockScope& scope)
{
    auto& t = db.localRsMaterials();
    // Uses the same tenant filter and order as materials with activeOnly set, as a live query.
    return db::watch(db, db::select(t)
                             .where(scope.limit(t.beneficiaryId) && t.active.equals(true))
                             .orderBy({t.name.asc()}));
}

} // namespace norvelle::stock
