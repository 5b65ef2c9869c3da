/*
 * Builds the ordered list of tables that hold a tenant's data, and the SQL condition that selects
 * the tenant's rows in each. It adds twenty-one tables filtered by their own beneficiary_id first,
 * then child tables. A child's condition wraps its parent's condition in a subquery, so a
 * grandchild nests two levels deep. Children find their parent by its index in the list as it is
 * being built.
 */
#include "services/backup/tenant_backup_scopes.h"

#include "database/tables.h"

namespace norvelle {

namespace {

BackupScope tenantKeyed(const db::TableInfo& table)
{
    return BackupScope{&table, QStringLiteral("beneficiary_id = ?1")};
}

// For the sessions scope this yields "table_id IN (SELECT id FROM <tables' name> WHERE
// beneficiary_id = ?1)", so ?1 is still the only parameter.
BackupScope child(const db::TableInfo& table, const char* childColumn, const std::vector<BackupScope>& scopes,
                  int parent, const char* parentKey)
{
    // at() throws if `parent` is not yet in `scopes`, so a child added before its parent fails
    // when the list is built.
    const BackupScope& p = scopes.at(size_t(parent));
    const QString column = QString::fromLatin1(childColumn);
    const QString key = QString::fromLatin1(parentKey);
    return BackupScope{&table,
                       QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)").arg(column, key, p.name(), p.where),
                       parent, key, column};
}

std::vector<BackupScope> buildScopes()
{
    std::vector<BackupScope> s;
    for (const db::TableInfo* t : {
             &LocalEmployees::tableInfo(),      &LocalCategories::tableInfo(),  &LocalProducts::tableInfo(),
             &LocalShifts::tableInfo(),         &LocalSaleEvents::tableInfo(),  &LocalTables::tableInfo(),
             &LocalRawItems::tableInfo(),       &LocalRawExpenseTypes::tableInfo(), &LocalRawSales::tableInfo(),
             &LocalRawExpenses::tableInfo(),    &LocalRsWarehouses::tableInfo(), &LocalRsSuppliers::tableInfo(),
             &LocalRsMaterials::tableInfo(),    &LocalRsPurchases::tableInfo(), &LocalRsMovements::tableInfo(),
             &LocalRsRecipes::tableInfo(),      &LocalRsTheoretical::tableInfo(), &LocalRsWaste::tableInfo(),
             &LocalRsCounts::tableInfo(),       &LocalRsExpenses::tableInfo(),  &LocalRsAudit::tableInfo(),
         })
        s.push_back(tenantKeyed(*t));
    // Indexes of the parents above.
    const int products = 2, shifts = 3, saleEvents = 4, tables = 5, purchases = 13, recipes = 15, counts = 18;
    s.push_back(child(LocalSaleItems::tableInfo(), "sale_event_id", s, saleEvents, "event_id"));
    s.push_back(child(LocalInvoiceAudits::tableInfo(), "sale_event_id", s, saleEvents, "event_id"));
    s.push_back(child(LocalTableSessions::tableInfo(), "table_id", s, tables, "id"));
    // The sessions scope was just appended at index 23, after the 21 tenant-keyed scopes and two
    // children, so order items can name it as their parent.
    const int sessions = int(s.size()) - 1;
    s.push_back(child(LocalTableOrderItems::tableInfo(), "session_id", s, sessions, "id"));
    s.push_back(child(LocalReadNotifications::tableInfo(), "shift_id", s, shifts, "id"));
    s.push_back(child(LocalStockCache::tableInfo(), "product_id", s, products, "id"));
    s.push_back(child(LocalRsPurchaseItems::tableInfo(), "purchase_id", s, purchases, "id"));
    s.push_back(child(LocalRsRecipeItems::tableInfo(), "recipe_id", s, recipes, "id"));
    s.push_back(child(LocalRsCountItems::tableInfo(), "count_id", s, counts, "id"));
    return s;
}

} // namespace

const std::vector<BackupScope>& backupScopes()
{
    // Built once, on the first call; later calls return the same list.
    static const std::vector<BackupScope> scopes = buildScopes();
    return scopes;
}

} // namespace norvelle
