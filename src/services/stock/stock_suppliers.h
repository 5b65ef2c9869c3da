#pragma once

#include "services/stock/stock_scope.h"

#include <QString>

#include <optional>

namespace norvelle {

// A supplier as the master-data tab saves it. Texts are stored as given
// (an empty text stays empty); the name is trimmed.
struct RsSupplierInput {
    std::optional<QString> id; // none: a new supplier
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> notes;
};

namespace stock {

// Inserts a new supplier, or updates the texts of the one with that id (an
// unknown id changes nothing). Returns the supplier's id.
QString saveSupplier(db::Session& s, const StockJob& job, const RsSupplierInput& supplier);
// Switches the supplier off; it stays readable by id.
void deactivateSupplier(db::Session& s, AppDatabase& db, const QString& supplierId);
// The tenant's active suppliers by name.
RsLiveRows<LocalRsSupplier> watchSuppliers(AppDatabase& db, const StockScope& scope);

} // namespace stock

} // namespace norvelle
