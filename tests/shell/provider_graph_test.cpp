/*
 * Drives the application's provider graph over fake platform services and a database file in a
 * temporary directory. A fixture snapshots the current instance of every service provider. The
 * rebuild test applies an event, snapshots again and compares addresses to learn which providers
 * were rebuilt and whether the LAN host was stopped. Further tests cover how tenant, role, company
 * name and the product query derive from the signed-in user and device role. They also check that
 * the warehouse list starts with its default entry and that the session-items family follows
 * table-service rebuilds.
 */
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "providers/app_providers.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace norvelle;

namespace {

// Builds an admin employee with an empty permission list; only id and tenant vary between cases.
LocalEmployee userOf(const QString& id, const QString& tenant)
{
    LocalEmployee e;
    e.id = id;
    e.beneficiaryId = tenant;
    e.role = u"admin"_qs;
    e.permissionsJson = u"[]"_qs;
    return e;
}

// A graph over a fresh database file, fake platform pieces and in-memory preferences.
struct GraphFixture {
    // Every platform piece is fake or in-memory, and the database is opened through a factory over
    // one fixed path, so each call opens the same file.
    GraphFixture()
    {
        PlatformServices platform;
        platform.preferences = prefs;
        platform.clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        platform.hostInfo = std::make_shared<FixedHostInfo>(u"pos-1"_qs);
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(true);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        const QString path = dir.filePath(u"g.db"_qs);
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        graph = std::make_unique<ProviderGraph>(std::move(platform));
    }

    // The instance each service provider holds now (read, so made if needed),
    // kept alive so that a rebuilt one cannot reuse its address.
    std::map<QString, std::shared_ptr<const void>> instances()
    {
        ProviderGraph& g = *graph;
        return {
            {u"database"_qs, g.database.read()},
            {u"lanLinkClient"_qs, g.lanLinkClient.read()},
            {u"beneficiarySyncService"_qs, g.beneficiarySyncService.read()},
            {u"authService"_qs, g.authService.read()},
            {u"tenantBootstrapService"_qs, g.tenantBootstrapService.read()},
            {u"vendorRegistryService"_qs, g.vendorRegistryService.read()},
            {u"syncService"_qs, g.syncService.read()},
            {u"notificationService"_qs, g.notificationService.read()},
            {u"shiftService"_qs, g.shiftService.read()},
            {u"currentShift"_qs, g.currentShift.read()},
            {u"saleService"_qs, g.saleService.read()},
            {u"catalogueService"_qs, g.catalogueService.read()},
            {u"staffService"_qs, g.staffService.read()},
            {u"tableService"_qs, g.tableService.read()},
            {u"lanLinkHost"_qs, g.lanLinkHost.read()},
            {u"inventoryService"_qs, g.inventoryService.read()},
            {u"restaurantService"_qs, g.restaurantService.read()},
            {u"reportService"_qs, g.reportService.read()},
            {u"companyLogo"_qs, g.companyLogo.read()},
            {u"favorites"_qs, g.favorites.read()},
            {u"products"_qs, g.products.read()},
            {u"tables"_qs, g.tables.read()},
            {u"shifts"_qs, g.shifts.read()},
            {u"currentBeneficiary"_qs, g.currentBeneficiary.read()},
            {u"rsMaterials"_qs, g.rsMaterials.read()},
            {u"rsSuppliers"_qs, g.rsSuppliers.read()},
            {u"rsWarehouses"_qs, g.rsWarehouses.read()},
        };
    }

    // dir is declared first, so it is destroyed last, after the graph has released the database
    // file inside it.
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::unique_ptr<ProviderGraph> graph;
};

} // namespace

TEST(ProviderGraph, RebuildRules)
{
    // Providers expected to rebuild on a tenant change; the database, LAN client, authentication,
    // sync, notification, logo and favourites providers are absent.
    const QStringList tenantTier = {u"shiftService"_qs, u"currentShift"_qs, u"saleService"_qs, u"catalogueService"_qs,
                                    u"staffService"_qs, u"tableService"_qs, u"lanLinkHost"_qs, u"inventoryService"_qs, u"restaurantService"_qs,
                                    u"reportService"_qs, u"products"_qs, u"tables"_qs, u"shifts"_qs, u"currentBeneficiary"_qs,
                                    u"rsMaterials"_qs, u"rsSuppliers"_qs, u"rsWarehouses"_qs};
    // Each case names an event, puts the graph into its starting state, applies the event, and
    // lists which providers must end with new instances and whether the LAN host must have been
    // stopped.
    const struct {
        const char* event;
        std::function<void(ProviderGraph&)> setUp; // before the instances are taken
        std::function<void(ProviderGraph&)> act;
        QStringList rebuilt;
        bool hostStopped;
    } cases[] = {
        {"tenant change",
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"a"_qs, u"t1"_qs)); },
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"b"_qs, u"t2"_qs)); },
         tenantTier,
         true},
        {"same user set again",
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"a"_qs, u"t1"_qs)); },
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"a"_qs, u"t1"_qs)); },
         {},
         false},
        {"another user of the same tenant",
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"a"_qs, u"t1"_qs)); },
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"b"_qs, u"t1"_qs)); },
         {},
         false},
        {"role change to client",
         [](ProviderGraph& g) { g.currentUser.set(userOf(u"a"_qs, u"t1"_qs)); },
         [](ProviderGraph& g) {
             // The stored role is followed by an invalidation of deviceRole, the step these tests
             // always use to make the graph see a new role.
             g.platform().preferences->setString(u"device_role"_qs, u"client"_qs);
             g.deviceRole.invalidate();
         },
         tenantTier + QStringList{u"lanLinkClient"_qs, u"authService"_qs, u"companyLogo"_qs},
         true},
        {"LAN client invalidated on a client",
         [](ProviderGraph& g) {
             g.platform().preferences->setString(u"device_role"_qs, u"client"_qs);
             g.deviceRole.invalidate();
         },
         [](ProviderGraph& g) { g.lanLinkClient.invalidate(); },
         {u"lanLinkClient"_qs, u"authService"_qs, u"tableService"_qs},
         false},
    };
    for (const auto& c : cases) {
        // Each case gets its own graph, so rebuilds from an earlier case cannot leak in.
        GraphFixture fresh;
        ProviderGraph& g = *fresh.graph;
        c.setUp(g);
        const auto before = fresh.instances();
        // The host is read apart from the snapshot to count its stops; the count before the event
        // is the baseline, and no host means no stop.
        std::shared_ptr<LanLinkHost> oldHost = g.lanLinkHost.read();
        const int stopsBefore = oldHost ? oldHost->stopCount() : 0;

        c.act(g);
        // The host is stopped at once, before anybody reads its provider again.
        EXPECT_EQ(oldHost && oldHost->stopCount() > stopsBefore, c.hostStopped) << c.event;

        const auto after = fresh.instances();
        QStringList rebuilt;
        // Raw addresses can be compared because before still holds every old instance, so a new
        // one cannot take a freed old address.
        for (const auto& [name, instance] : before)
            if (after.at(name).get() != instance.get())
                rebuilt << name;
        // Both lists are sorted and joined, so order does not matter and a failure prints readable
        // names.
        QStringList expected = c.rebuilt;
        expected.sort();
        rebuilt.sort();
        EXPECT_EQ(rebuilt.join(u',').toStdString(), expected.join(u',').toStdString()) << c.event;
    }
}

// A tenant's first look at its warehouses already shows the default one:
// the list starts its creation before its own first read.
TEST(ProviderGraph, TheFirstWarehouseListHoldsTheDefaultWarehouse)
{
    GraphFixture f;
    ProviderGraph& g = *f.graph;
    // Signing in gives the graph tenant t1, which the default warehouse must carry.
    g.currentUser.set(userOf(u"a"_qs, u"t1"_qs));
    const auto warehouses = g.rsWarehouses.read();
    // The list loads asynchronously, so its first value is awaited; that first value already holds
    // exactly one warehouse.
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return warehouses->value().has_value(); }));
    ASSERT_EQ(warehouses->value()->size(), 1u);
    EXPECT_TRUE(warehouses->value()->front().isDefault);
    EXPECT_EQ(warehouses->value()->front().beneficiaryId, u"t1"_qs);
}

TEST(ProviderGraph, TenantAndCompanyFollowRoleAndUser)
{
    GraphFixture f;
    ProviderGraph& g = *f.graph;
    const auto& prefs = f.prefs;
    // With nothing stored the role reads as host, and with nobody signed in there is no tenant.
    EXPECT_EQ(g.deviceRole.read(), u"host");
    EXPECT_FALSE(g.currentTenantId.read());
    EXPECT_EQ(g.products.read(), nullptr); // nobody signed in: no query

    g.currentUser.set(userOf(u"a"_qs, u""_qs));
    EXPECT_FALSE(g.currentTenantId.read()); // an empty tenant text is no tenant
    g.currentUser.set(userOf(u"a"_qs, u"t1"_qs));
    EXPECT_EQ(g.currentTenantId.read(), u"t1");
    EXPECT_TRUE(g.inventoryAccess.read()); // admin

    // A host shows its own company name and a client shows the host's; companyName is invalidated
    // so the next read sees both new texts.
    prefs->setString(u"company_name"_qs, u"مطعم النيل"_qs);
    prefs->setString(u"host_company_name"_qs, u"الكاشير الرئيسي"_qs);
    g.companyName.invalidate();
    EXPECT_EQ(g.companyName.read(), u"مطعم النيل");

    prefs->setString(u"device_role"_qs, u"Client"_qs); // not exactly "client": still a main cashier
    g.deviceRole.invalidate();
    EXPECT_FALSE(g.isClientDevice.read());
    prefs->setString(u"device_role"_qs, u"client"_qs);
    g.deviceRole.invalidate();
    EXPECT_TRUE(g.isClientDevice.read());
    EXPECT_FALSE(g.currentUser.read()); // the new authentication service has nobody signed in
    EXPECT_FALSE(g.currentTenantId.read());
    EXPECT_FALSE(g.inventoryAccess.read());
    EXPECT_EQ(g.companyName.read(), u"الكاشير الرئيسي");
    EXPECT_NE(g.products.read(), nullptr); // a client lists its whole copy
}

TEST(ProviderGraph, TheSessionItemsListFollowsTheTableServiceThroughItsRebuilds)
{
    GraphFixture fresh;
    ProviderGraph& g = *fresh.graph;
    g.currentUser.set(userOf(u"a"_qs, u"t1"_qs));
    // The table row is written straight into the graph's database so the table service can open a
    // session on it.
    AppDatabase& db = *g.database.read();
    norvelle::testing::await(db.insert(LocalTablesCompanion::insert(u"table-1"_qs, u"1"_qs, QDateTime::currentDateTime())));
    const LocalProduct tea{.id = u"tea"_qs, .name = u"شاي"_qs, .price = 5.0, .unit = u"piece"_qs};

    const auto firstService = g.tableService.read();
    EXPECT_FALSE(firstService->isClientDevice());
    const auto session = norvelle::testing::await(firstService->openSession(u"table-1"_qs, u"a"_qs, u"shift-1"_qs));
    // tableSessionItems yields a function from session id to a live list, which updates after
    // addOrderItem without another read.
    const SessionItemsList first = g.tableSessionItems.read()(session.id);
    norvelle::testing::await(firstService->addOrderItem(session.id, tea, 1, u"a"_qs));
    EXPECT_TRUE(norvelle::testing::waitUntil([&] { return first->value() && first->value()->size() == 1; }));

    // Another tenant signs in: a new table service, and a family that uses it.
    g.currentUser.set(userOf(u"b"_qs, u"t2"_qs));
    // The tenant change drops the family itself, so lists must be made again from a fresh read
    // rather than kept from before.
    EXPECT_FALSE(g.tableSessionItems.hasValue());
    ASSERT_NE(g.tableService.read(), firstService);
    const SessionItemsList second = g.tableSessionItems.read()(session.id);
    norvelle::testing::await(g.tableService.read()->addOrderItem(session.id, tea, 2, u"b"_qs));
    EXPECT_TRUE(norvelle::testing::waitUntil([&] { return second->value() && second->value()->size() == 2; }));

    // On a client device the service hands its actions to the LAN client.
    g.platform().preferences->setString(u"device_role"_qs, u"client"_qs);
    g.deviceRole.invalidate();
    EXPECT_TRUE(g.tableService.read()->isClientDevice());
}
