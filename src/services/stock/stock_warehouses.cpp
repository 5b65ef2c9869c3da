/*
 * Finds, adds, lists and checks a tenant's warehouses. Every query is limited to the tenant
 * through the job's scope, and every new row is stamped with it. defaultWarehouseId and
 * addWarehouse write through the caller's session, watchWarehouses gives a live list, and
 * requireWarehouse lets other stock writes reject an id before they write.
 */
#include "services/stock/stock_warehouses.h"

#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_operation_records.h"

namespace norvelle::stock {

QString defaultWarehouseId(db::Session& s, const StockJob& job)
{
    auto& t = job.db.localRsWarehouses();
    const db::Expr tenant = job.scope.limit(t.beneficiaryId);
    const std::vector<db::OrderingTerm> firstWritten{t.createdAt.asc(), t.id.asc()};
    // The same ordered one-row query runs twice, first with the default flag and then with only
    // the tenant filter, and the loop returns on the first hit.
    for (const db::Expr& where : {tenant && t.isDefault.equals(true), tenant}) {
        const auto found = s.get(db::select(t).where(where).orderBy(firstWritten).limit(1));
        if (!found.empty())
            return found.front().id;
    }
    // Reached only when the tenant has no warehouse at all; the new row takes the job's fresh id
    // and time.
    auto row = LocalRsWarehousesCompanion::insert(job.newId(), kMainWarehouseName, job.now);
    row.beneficiaryId = job.scope.stamp();
    row.isDefault = true;
    s.insert(row);
    return row.id.value();
}

void addWarehouse(db::Session& s, const StockJob& job, const QString& name)
{
    auto row = LocalRsWarehousesCompanion::insert(job.newId(), name.trimmed(), job.now);
    row.beneficiaryId = job.scope.stamp();
    row.isDefault = false;
    s.insert(row);
}

RsLiveRows<LocalRsWarehouse> watchWarehouses(AppDatabase& db, const StockScope& scope)
{
    auto& t = db.localRsWarehouses();
    return db::watch(db, db::select(t)
                             .where(scope.limit(t.beneficiaryId) && t.active.equals(true))
                             .orderBy({t.name.asc()}));
}

void requireWarehouse(db::Session& s, const StockJob& job, const QString& warehouseId)
{
    auto& t = job.db.localRsWarehouses();
    // The tenant filter sits in the same query as the id, so another tenant's warehouse is
    // reported as unknown.
    const auto found =
        s.get(db::select(t).where(t.id.equals(warehouseId) && job.scope.limit(t.beneficiaryId)).limit(1));
    if (found.empty())
        throw RsArgumentError(kRsUnknownWarehouseText);
}

} // namespace norvelle::stock
