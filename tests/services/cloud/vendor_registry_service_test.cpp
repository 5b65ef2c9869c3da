/*
 * Tests the one-time sweep that soft-deletes employees whose tenant id has no tenant record. Each
 * test uses a database file in a temporary directory, in-memory preferences and a fake clock fixed
 * at kNow. addEmployee stamps rows one day before kNow, so rows the sweep touched (stamped kNow)
 * can be told from rows it left alone. The tests check which employees are switched off, the count
 * returned, and the preference flag that stops later runs.
 */
#include "cloud_fixture.h"

#include "services/cloud/vendor_registry_service.h"

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class VendorRegistryTest : public ::testing::Test {
protected:
    void addEmployee(const QString& id, const QString& tenant, bool deleted = false)
    {
        // The last argument is the row's update time. The test at the end of the first case reads
        // it back unchanged for a row the sweep skips.
        auto c = LocalEmployeesCompanion::insert(id, u"موظف"_qs, id, u""_qs, kNow.addDays(-1));
        c.beneficiaryId = tenant;
        c.isDeleted = deleted;
        await(database.insert(c));
    }

    LocalEmployee employee(const QString& id)
    {
        auto& e = database.localEmployees();
        // The result is dereferenced without a check, so callers pass only ids they have inserted.
        return *await(database.getSingleOrNull(db::select(e).where(e.id.equals(id))));
    }

    // Members are built in declaration order: the directory must exist before the database opens a
    // file in it, and the database before the service that shares it.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> sharedDatabase = std::make_shared<AppDatabase>(dir.filePath(u"v.db"_qs));
    AppDatabase& database = *sharedDatabase;
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<VendorRegistryService> sharedService =
        std::make_shared<VendorRegistryService>(sharedDatabase, preferences, std::make_shared<FakeClock>(kNow));
    VendorRegistryService& service = *sharedService;
};

} // namespace

TEST_F(VendorRegistryTest, SwitchesOffAccountsOfTenantsWithoutARecordOnce)
{
    await(database.insert(LocalBeneficiariesCompanion::insert(u"t1"_qs, u"شركة"_qs, kNow, kNow)));
    addEmployee(u"kept"_qs, u"t1"_qs);
    addEmployee(u"no-tenant"_qs, u""_qs);
    addEmployee(u"orphan-1"_qs, u"ghost"_qs);
    addEmployee(u"orphan-2"_qs, u"ghost"_qs);
    addEmployee(u"already-off"_qs, u"ghost"_qs, true);
    // A tenant id known only from another table counts too, though it has no account.
    auto product = LocalProductsCompanion::insert(u"p1"_qs, u"منتج"_qs, 1.0, kNow);
    product.beneficiaryId = u"ghost-2"_qs;
    await(database.insert(product));

    // Only orphan-1 and orphan-2 count. kept has a tenant record, no-tenant has an empty id,
    // already-off is already deleted, and ghost-2 has no employees.
    EXPECT_EQ(await(service.deactivateOrphanTenantUsers()), 2);
    for (const char* id : {"orphan-1", "orphan-2"}) {
        EXPECT_TRUE(employee(QString::fromLatin1(id)).isDeleted) << id;
        EXPECT_EQ(employee(QString::fromLatin1(id)).updatedAt, kNow) << id;
    }
    EXPECT_FALSE(employee(u"kept"_qs).isDeleted);
    EXPECT_FALSE(employee(u"no-tenant"_qs).isDeleted);
    EXPECT_EQ(employee(u"already-off"_qs).updatedAt, kNow.addDays(-1));
    EXPECT_EQ(preferences->getBool(u"orphan_tenant_users_cleaned_v1"_qs), true);

    // Once only, even for orphans that appear later.
    addEmployee(u"late-orphan"_qs, u"ghost-3"_qs);
    // The flag set by the first run makes this call a no-op, so it returns 0.
    EXPECT_EQ(await(service.deactivateOrphanTenantUsers()), 0);
    EXPECT_FALSE(employee(u"late-orphan"_qs).isDeleted);
}

TEST_F(VendorRegistryTest, NothingToCleanStillSetsTheFlag)
{
    addEmployee(u"no-tenant"_qs, u""_qs);
    // The flag is set even when the sweep finds nothing, so it never runs again.
    EXPECT_EQ(await(service.deactivateOrphanTenantUsers()), 0);
    EXPECT_EQ(preferences->getBool(u"orphan_tenant_users_cleaned_v1"_qs), true);
}
