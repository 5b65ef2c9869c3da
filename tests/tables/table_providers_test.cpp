/*
 * Checks that the provider graph builds a new table service and a new session-items family when
 * the signed-in user moves to another tenant, and that a client device role gives a table service
 * that reports itself as a client with no tenant. The fixture builds a ProviderGraph over fakes, a
 * temporary database file and in-memory preferences. The tests then drive it by setting
 * currentUser or changing a preference and invalidating the provider that reads it.
 */
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "providers/app_providers.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// An admin whose beneficiaryId carries the tenant: setting a user with another tenant is how the
// first test switches tenants.
LocalEmployee userOf(const QString& id, const QString& tenant)
{
    LocalEmployee e;
    e.id = id;
    e.beneficiaryId = tenant;
    e.role = u"admin"_qs;
    return e;
}

class TableProviders : public ::testing::Test {
protected:
    // The clock is fixed, and the database path is captured by value so every open of the database
    // reaches the same file in the temporary directory.
    TableProviders()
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

    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = PreferencesStore::inMemory();
    std::unique_ptr<ProviderGraph> graph;
};

TEST_F(TableProviders, TheSessionItemsListFollowsTheTableServiceThroughItsRebuilds)
{
    ProviderGraph& g = *graph;
    g.currentUser.set(userOf(u"a"_qs, u"t1"_qs));
    AppDatabase& db = *g.database.read();
    await(db.insert(LocalTablesCompanion::insert(u"table-1"_qs, u"1"_qs, QDateTime::currentDateTime())));
    const LocalProduct tea{.id = u"tea"_qs, .name = u"شاي"_qs, .price = 5.0, .unit = u"piece"_qs};

    // The first service is kept so the test can check, after the switch, that the graph built a
    // different one.
    const auto firstService = g.tableService.read();
    const auto session = await(firstService->openSession(u"table-1"_qs, u"a"_qs, u"shift-1"_qs));
    const SessionItemsList first = g.tableSessionItems.read()(session.id);
    await(firstService->addOrderItem(session.id, tea, 1, u"a"_qs));
    // The list fills in after the write, so the test waits for its one item rather than checking
    // at once.
    EXPECT_TRUE(waitUntil([&] { return first->value() && first->value()->size() == 1; }));

    // Another tenant signs in: a new table service, and a family that uses it.
    g.currentUser.set(userOf(u"b"_qs, u"t2"_qs));
    // Changing the user drops the family's value: it holds none until read again.
    EXPECT_FALSE(g.tableSessionItems.hasValue());
    ASSERT_NE(g.tableService.read(), firstService);
    // Read from the rebuilt family, so this list follows the new service's writes.
    const SessionItemsList second = g.tableSessionItems.read()(session.id);
    await(g.tableService.read()->addOrderItem(session.id, tea, 2, u"b"_qs));
    EXPECT_TRUE(waitUntil([&] { return second->value() && second->value()->size() == 2; }));
    EXPECT_FALSE(g.tableService.read()->isClientDevice());
}

TEST_F(TableProviders, OnAClientDeviceTheTableServiceHandsItsActionsToTheLanClient)
{
    // The role is read from preferences through the deviceRole provider; invalidating it makes the
    // graph read the new value and build the table service after it.
    prefs->setString(u"device_role"_qs, u"client"_qs);
    graph->deviceRole.invalidate();
    EXPECT_TRUE(graph->tableService.read()->isClientDevice());
    EXPECT_EQ(graph->tableService.read()->tenantId(), std::nullopt);
}

} // namespace
