/*
 * Writes and lists the tenant's suppliers. saveSupplier inserts or updates one row inside the
 * caller's session, and deactivateSupplier only clears the active flag. watchSuppliers keeps a
 * live list of the scope's active suppliers, ordered by name.
 */
#include "services/stock/stock_suppliers.h"

namespace norvelle::stock {

QString saveSupplier(db::Session& s, const StockJob& job, const RsSupplierInput& supplier)
{
    if (!supplier.id) {
        // A new row gets an id from the job's generator, and job.now for both of its time
        // arguments.
        auto row = LocalRsSuppliersCompanion::insert(job.newId(), supplier.name.trimmed(), job.now, job.now);
        // Without a tenant the stamp is "", so such rows match no tenant-limited read.
        row.beneficiaryId = job.scope.stamp();
        row.phone = supplier.phone;
        row.email = supplier.email;
        row.address = supplier.address;
        row.notes = supplier.notes;
        s.insert(row);
        return row.id.value();
    }
    auto& t = job.db.localRsSuppliers();
    LocalRsSuppliersCompanion change;
    change.name = supplier.name.trimmed();
    change.phone = supplier.phone;
    change.email = supplier.email;
    change.address = supplier.address;
    change.notes = supplier.notes;
    change.updatedAt = job.now;
    // Only the texts and updatedAt change, and the tenant and active flag stay as they were. An id
    // with no row updates nothing, yet it is still returned.
    s.update(t.id.equals(*supplier.id), change);
    return *supplier.id;
}

void deactivateSupplier(db::Session& s, AppDatabase& db, const QString& supplierId)
{
    auto& t = db.localRsSuppliers();
    LocalRsSuppliersCompanion change;
    change.active = false;
    // Only the flag is set, and updatedAt is left untouched.
    s.update(t.id.equals(supplierId), change);
}

RsLiveRows<LocalRsSupplier> watchSuppliers(AppDatabase& db, const StockScope& scope)
{
    auto& t = db.localRsSuppliers();
    return db::watch(db, db::select(t)
                             .where(scope.limit(t.beneficiaryId) && t.active.equals(true))
                             .orderBy({t.name.asc()}));
}

} // namespace norvelle::stock
