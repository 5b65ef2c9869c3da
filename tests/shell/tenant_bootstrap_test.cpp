/*
 * Tests TenantBootstrapService::ensureLocalBeneficiary over a real database file in a temporary
 * directory, in-memory preferences and a fixed fake clock. The fixture seeds employees and other
 * rows, each test runs one or more preparations, then checks the results by counting rows with raw
 * SQL and reading preferences. The id generator handed to the service counts up from tenant-1, so
 * a tenant the service creates has a predictable id.
 */
#include "services/auth/tenant_bootstrap_service.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;

namespace {

class TenantBootstrap : public ::testing::Test {
protected:
    // An empty tenant is how a row that belongs to no tenant yet is seeded.
    void addEmployee(const QString& id, const QString& role, const QString& tenant = {})
    {
        auto c = LocalEmployeesCompanion::insert(id, u"مدير"_qs, u"u"_qs, u"h"_qs, clock.now());
        c.role = role;
        c.beneficiaryId = tenant;
        c.phone = std::optional<QString>(u"0912"_qs);
        await(db.insert(c));
    }
    qint64 count(const QString& sql)
    {
        // The query must alias its count as n; the optional is dereferenced, so it must yield a
        // value.
        return *await(db.customSelect(sql)).at(0).integer(u"n"_qs);
    }

    // Members initialize in declaration order: the directory before the database path, the clock
    // and database before the service.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath(u"b.db"_qs));
    AppDatabase& db = *database;
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    FakeClock& clock = *sharedClock;
    int ids = 0;
    std::shared_ptr<TenantBootstrapService> sharedService = std::make_shared<TenantBootstrapService>(
        database, prefs, sharedClock, [this] { return u"tenant-"_qs + QString::number(++ids); });
    TenantBootstrapService& service = *sharedService;
};

} // namespace

TEST_F(TenantBootstrap, ALegacyAdminGetsATenantAndEveryUntenantedRowIsStampedOnce)
{
    addEmployee(u"admin"_qs, u"admin"_qs);
    // This row already names a tenant and must keep it through the backfill.
    addEmployee(u"other"_qs, u"cashier"_qs, u"someone-else"_qs);
    await(db.insert(LocalProductsCompanion::insert(u"p"_qs, u"n"_qs, 1.0, clock.now())));
    await(db.insert(LocalRsTheoreticalCompanion::insert(u"t"_qs, u"s"_qs, u"i"_qs, u"p"_qs, u"r"_qs, u"m"_qs, u"w"_qs,
                                                        1.0, clock.now())));
    await(service.ensureLocalBeneficiary());

    const auto tenants = await(db.get(db::select(db.localBeneficiaries())));
    ASSERT_EQ(tenants.size(), 1u);
    EXPECT_EQ(tenants[0].id, u"tenant-1");
    EXPECT_EQ(tenants[0].companyName, u"المستفيد الرئيسي");
    EXPECT_EQ(tenants[0].adminEmployeeId, u"admin");
    EXPECT_FALSE(tenants[0].email || tenants[0].notes);
    // The admin and every row with no tenant get tenant-1, while the row naming someone-else keeps
    // it.
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_employees WHERE beneficiary_id = 'tenant-1'"_qs), 1);
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_employees WHERE beneficiary_id = 'someone-else'"_qs), 1);
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_products WHERE beneficiary_id = 'tenant-1'"_qs), 1);
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_rs_theoretical WHERE beneficiary_id = 'tenant-1'"_qs), 1);
    EXPECT_EQ(prefs->getString(u"beneficiary_id"_qs), u"tenant-1");
    EXPECT_EQ(prefs->getBool(u"beneficiary_seeded"_qs), true);
    EXPECT_EQ(prefs->getBool(u"tenant_backfilled_v1"_qs), true);
    // The backfill covers a fixed table list; adding a tenant table changes this count.
    EXPECT_EQ(TenantBootstrapService::tenantTables().size(), 21);

    // Once prepared, later rows without a tenant are left alone.
    await(db.insert(LocalProductsCompanion::insert(u"p2"_qs, u"n"_qs, 1.0, clock.now())));
    // The backfill flag is set now, so this run leaves p2 with its empty tenant.
    await(service.ensureLocalBeneficiary());
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_products WHERE beneficiary_id = ''"_qs), 1);
}

TEST_F(TenantBootstrap, OverlappingPreparationsMakeOneTenantRow)
{
    addEmployee(u"admin"_qs, u"admin"_qs);
    // Both preparations start before either is awaited, so they overlap, yet only one tenant row
    // results.
    auto first = service.ensureLocalBeneficiary();
    auto second = service.ensureLocalBeneficiary();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_beneficiaries"_qs), 1);
}

TEST_F(TenantBootstrap, WithoutAnAdminNothingIsStoredAndTheFirstTenantRowWins)
{
    addEmployee(u"c"_qs, u"cashier"_qs);
    // With only a cashier there is no admin to own a tenant: no row is made and no preference is
    // stored.
    await(service.ensureLocalBeneficiary());
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_beneficiaries"_qs), 0);
    EXPECT_FALSE(prefs->containsKey(u"beneficiary_id"_qs));
    EXPECT_FALSE(prefs->containsKey(u"tenant_backfilled_v1"_qs));

    // Two tenant rows are inserted in order; the next preparation adopts the first and stamps the
    // cashier with it.
    for (const char* id : {"first", "second"})
        await(db.insert(LocalBeneficiariesCompanion::insert(QString::fromUtf8(id), u"شركة"_qs, clock.now(), clock.now())));
    await(service.ensureLocalBeneficiary());
    EXPECT_EQ(prefs->getString(u"beneficiary_id"_qs), u"first");
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_employees WHERE beneficiary_id = 'first'"_qs), 1);
}

// A first cloud sign-in writes the cloud's tenant and its admin while a
// preparation may be looking: the write is queued right behind the
// preparation's first read, so it lands before anything the preparation
// reads next. The preparation then makes no tenant of its own; the next one
// takes the cloud's.
TEST_F(TenantBootstrap, ASignInWrittenWhileLookingKeepsTheCloudsTenant)
{
    // Started but not awaited, so the transaction below is queued behind the preparation's first
    // read.
    auto preparing = service.ensureLocalBeneficiary();
    auto signInWrite = [&](db::Session& s) {
        s.insert(LocalBeneficiariesCompanion::insert(u"cloud-tenant"_qs, u"شركة"_qs, clock.now(), clock.now()));
        auto admin = LocalEmployeesCompanion::insert(u"admin"_qs, u"مدير"_qs, u"u"_qs, u"h"_qs, clock.now());
        admin.role = u"admin"_qs;
        admin.beneficiaryId = u"cloud-tenant"_qs;
        s.insert(admin);
    };
    auto writing = db.transaction(std::move(signInWrite));
    await(std::move(preparing));
    await(std::move(writing));

    // Only the cloud's tenant row exists: the preparation made none of its own.
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_beneficiaries"_qs), 1);
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_employees WHERE beneficiary_id = 'cloud-tenant'"_qs), 1);
    // A later preparation adopts the cloud's tenant into the preferences.
    await(service.ensureLocalBeneficiary());
    EXPECT_EQ(prefs->getString(u"beneficiary_id"_qs), u"cloud-tenant");
}

// An admin whose rows name a tenant that has no row yet keeps that tenant:
// its products stay its own.
TEST_F(TenantBootstrap, AnAdminWithATenantKeepsIt)
{
    // The admin names t1, which has no row yet; the preparation creates t1 instead of drawing a
    // new id.
    addEmployee(u"admin"_qs, u"admin"_qs, u"t1"_qs);
    await(service.ensureLocalBeneficiary());
    const auto tenants = await(db.get(db::select(db.localBeneficiaries())));
    ASSERT_EQ(tenants.size(), 1u);
    EXPECT_EQ(tenants[0].id, u"t1");
    EXPECT_EQ(count(u"SELECT count(*) AS n FROM local_employees WHERE beneficiary_id = 't1'"_qs), 1);
    EXPECT_EQ(prefs->getString(u"beneficiary_id"_qs), u"t1");
}
