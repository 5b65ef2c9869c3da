#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// A material as the master-data tab saves it. Quantities are in the base
// unit; the name is trimmed.
struct RsMaterialInput {
    std::optional<QString> id; // none: a new material
    QString name;
    std::optional<QString> sku;
    std::optional<QString> category;
    QString baseUnit = QStringLiteral("g");
    QString purchaseUnit = QStringLiteral("kg");
    double packageQuantity = 1000.0;
    std::optional<double> packagePrice;
    double minimumStock = 0.0;
    double reorderLevel = 0.0;
    std::optional<QString> supplierId;
};

// The refusal of a base-unit change: the stored quantities would be read in
// the wrong unit.
inline const QString kBaseUnitLockedText =
    QStringLiteral("لا يمكن تغيير الوحدة الأساسية لمادة لها حركات مخزون أو وصفات");

namespace stock {

// Inserts a new material (audited "Material created") or updates the one
// with that id, keeping its average cost, state and tenant (audited
// "Material cost changed" when the package price changed). Run it as one
// transaction with its audit entry. Throws RsArgumentError for a number that
// is not finite or beyond the largest the module takes, for a negative
// minimum stock or reorder level, and for a new base unit of a material that
// already has movements or recipe lines. Returns the material's id.
QString saveMaterial(db::Session& s, const StockJob& job, const RsMaterialInput& material,
                     const std::optional<QString>& userId);
// Switches the material off; its movements and recipes stay.
void deactivateMaterial(db::Session& s, AppDatabase& db, const QString& materialId);
// The tenant's materials by name, only the active ones unless asked.
std::vector<LocalRsMaterial> materials(db::Session& s, AppDatabase& db, const StockScope& scope, bool activeOnly);
// The tenant's active materials by name.
RsLiveRows<LocalRsMaterial> watchMaterials(AppDatabase& db, const StockScope& scope);

} // namespace stock

} // namespace norvelle
