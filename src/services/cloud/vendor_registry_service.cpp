/*
 * Finds tenant ids that rows of the tenant tables point to but that have no beneficiary row, and
 * soft-deletes the still-active employee accounts under those ids, at most once per installation.
 * tenantTables lists the table declarations, orphanTenantsSql turns them into one query, and
 * deactivateOrphanTenantUsers checks a preference flag, runs the query, updates the matching
 * employees with a deleted mark and the clock's time, and then sets the flag.
 */
#include "services/cloud/vendor_registry_service.h"

#include <QStringList>

#include <vector>

namespace norvelle {

namespace {

// Preference key of the once-only guard; a different key would not see flags already written under
// this one.
const QString kCleanedFlag = QStringLiteral("orphan_tenant_users_cleaned_v1");

// The tables whose rows carry a tenant key, in the order of the backup's scopes.
const std::vector<const db::TableInfo*>& tenantTables()
{
    // Built on the first call and reused; adding a table here also adds it to the orphan search.
    static const std::vector<const db::TableInfo*> tables = {
        &LocalEmployees::tableInfo(),     &LocalCategories::tableInfo(),    &LocalProducts::tableInfo(),
        &LocalShifts::tableInfo(),        &LocalSaleEvents::tableInfo(),    &LocalTables::tableInfo(),
        &LocalRawItems::tableInfo(),      &LocalRawExpenseTypes::tableInfo(), &LocalRawSales::tableInfo(),
        &LocalRawExpenses::tableInfo(),   &LocalRsWarehouses::tableInfo(),  &LocalRsSuppliers::tableInfo(),
        &LocalRsMaterials::tableInfo(),   &LocalRsPurchases::tableInfo(),   &LocalRsMovements::tableInfo(),
        &LocalRsRecipes::tableInfo(),     &LocalRsTheoretical::tableInfo(), &LocalRsWaste::tableInfo(),
        &LocalRsCounts::tableInfo(),      &LocalRsExpenses::tableInfo(),    &LocalRsAudit::tableInfo(),
    };
    return tables;
}

// Every tenant id used in a tenant table that has no tenant row; table and
// column names come from the declarations only.
QString orphanTenantsSql()
{
    QStringList selects;
    for (const db::TableInfo* table : tenantTables()) {
        const db::ColumnInfo* column = table->column(u"beneficiary_id");
        // Each listed table must declare beneficiary_id; the assert checks this only in debug
        // builds.
        Q_ASSERT(column);
        selects.append(QStringLiteral("SELECT %1 AS bid FROM %2").arg(column->name(), table->name()));
    }
    // UNION drops duplicates, so each id comes once; bid <> '' excludes empty and NULL ids. E.g.
    // ids a, a, b and '' with beneficiaries {b} give the single row a.
    return QStringLiteral("SELECT bid FROM (") + selects.join(QStringLiteral(" UNION "))
        + QStringLiteral(") WHERE bid <> '' AND bid NOT IN (SELECT id FROM %1)").arg(LocalBeneficiaries::tableInfo().name());
}

} // namespace

VendorRegistryService::VendorRegistryService(std::shared_ptr<AppDatabase> database,
                                             std::shared_ptr<PreferencesStore> preferences,
                                             std::shared_ptr<const Clock> clock)
    : m_database(std::move(database)), m_preferences(std::move(preferences)), m_clock(std::move(clock))
{
}

QCoro::Task<int> VendorRegistryService::deactivateOrphanTenantUsers()
{
    // Holds the service across the co_awaits below, where members are still used.
    const auto self = shared_from_this();
    if (m_preferences->getBool(kCleanedFlag) == true)
        co_return 0;

    const QString sql = orphanTenantsSql();
    auto reading = m_database->customSelect(sql);
    const auto rows = co_await std::move(reading);
    std::vector<QString> orphans;
    // A row whose bid reads as no text adds no id.
    for (const db::ResultRow& row : rows)
        if (const auto bid = row.text(QStringLiteral("bid")))
            orphans.push_back(*bid);

    int count = 0;
    if (!orphans.empty()) {
        auto& employees = m_database->localEmployees();
        LocalEmployeesCompanion switchOff;
        switchOff.isDeleted = true;
        switchOff.updatedAt = m_clock->now();
        // Only accounts not yet deleted match, so the returned count is the number switched off
        // now, not ones deleted before.
        const auto where = employees.beneficiaryId.isIn(orphans) && employees.isDeleted.equals(false);
        auto updating = m_database->update(where, switchOff);
        count = co_await std::move(updating);
    }
    // Set even when nothing matched, so a device without orphans never runs the query again.
    m_preferences->setBool(kCleanedFlag, true);
    co_return count;
}

} // namespace norvelle
