#include "fakes/fake_cloud_server.h"
#include "screens/login/login_screen.h"
#include "services/auth/phone_authentication.h"
#include "shell/two_tenant_cloud.h"
#include "support/async.h"
#include "support/test_app.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::TestApp;
using norvelle::testing::waitUntil;

// A fresh main cashier has no account at all: the first one arrives with the
// first cloud sign-in, and the same attempt then signs it in.
TEST(CloudSignInFlow, AFreshMainCashierSignsInItsFirstAdminFromTheCloud)
{
    nlohmann::ordered_json admin = nlohmann::ordered_json::object();
    admin["id"] = "admin-1";
    admin["name"] = "مدير المطعم";
    admin["phone"] = "0900000000";
    admin["passwordHash"] = norvelle::testing::passwordHashOf(u"demo1234"_qs).toStdString();
    nlohmann::ordered_json tenant = nlohmann::ordered_json::object();
    tenant["id"] = "tenant-1";
    tenant["companyName"] = "مطعم التجربة";
    tenant["createdAt"] = "2025-01-01T00:00:00";
    tenant["updatedAt"] = "2025-01-01T00:00:00";
    tenant["admin"] = admin;
    tenant["syncToken"] = "token-1";
    nlohmann::ordered_json description = nlohmann::ordered_json::object();
    description["tenants"] = nlohmann::ordered_json::array({tenant});
    norvelle::testing::FakeCloudServer cloud(description);
    ASSERT_NE(cloud.listen(), 0);

    TestApp test;
    test.preferences->setString(u"server_url"_qs, cloud.baseUrl());
    Application& app = *test.app;
    app.router().go(u"/login"_qs);
    auto* login = qobject_cast<LoginScreen*>(app.router().currentPage());
    ASSERT_NE(login, nullptr);
    login->phoneField()->setText(u"0900000000"_qs);
    login->passwordField()->setText(u"demo1234"_qs);
    login->submit();

    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/home"; }, 10000));
    EXPECT_EQ(app.providers().currentUser.read()->id, u"admin-1");
    EXPECT_EQ(app.providers().currentTenantId.read(), u"tenant-1");
    AppDatabase& db = *app.providers().database.read();
    ASSERT_TRUE(waitUntil([&] {
        auto& t = db.localTables();
        return await(db.get(db::select(t).where(t.beneficiaryId.equals(u"tenant-1"_qs)))).size() == 50u;
    }));
}

// The cloud's admin number has no account on a fresh main cashier until its
// first good sign-in; wrong passwords for it lock it all the same, and the
// lock holds over a restart without the cloud being asked again.
TEST(CloudSignInFlow, WrongPasswordsLockTheCloudsAdminNumberOnAFreshMainCashier)
{
    using namespace std::chrono_literals;
    norvelle::testing::FakeCloudServer server(norvelle::testing::twoTenants());
    ASSERT_NE(server.listen(), 0);
    QTemporaryDir dir;
    const QString preferencesPath = dir.filePath(u"preferences.json"_qs);
    const auto start = [&] {
        PlatformServices platform;
        platform.preferences = PreferencesStore::open(preferencesPath);
        platform.preferences->setString(u"server_url"_qs, server.baseUrl());
        platform.clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
        platform.hostInfo = std::make_shared<FixedHostInfo>(u"pos-1"_qs);
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(true);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        const QString path = dir.filePath(u"app.db"_qs);
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        platform.syncInterval = std::chrono::hours(1);
        return std::make_unique<ProviderGraph>(std::move(platform));
    };
    const auto cloudSignIns = [&] { return server.requestsTo(norvelle::testing::CloudEndpoint::Login).size(); };
    const QString lock = LoginThrottle::lockMessage(15min);

    auto graph = start();
    {
        const auto auth = graph->authService.read();
        for (int i = 1; i <= 5; ++i) {
            EXPECT_FALSE(await(auth->loginWithPhoneAndPassword(u"0921"_qs, u"wrong"_qs)));
            EXPECT_EQ(auth->lastError(), i < 5 ? kWrongCredentialsMessage : lock) << i;
        }
        EXPECT_EQ(cloudSignIns(), 5u);
        // Locked: even the right password, and the cloud is not asked.
        EXPECT_FALSE(await(auth->loginWithPhoneAndPassword(u"0921"_qs, norvelle::testing::kPassword)));
        EXPECT_EQ(auth->lastError(), lock);
        EXPECT_EQ(cloudSignIns(), 5u);
    }

    graph.reset(); // the preferences reach their file as the store goes
    graph = start();
    const auto auth = graph->authService.read();
    EXPECT_FALSE(await(auth->loginWithPhoneAndPassword(u" 0921 "_qs, norvelle::testing::kPassword)));
    EXPECT_EQ(auth->lastError(), lock);
    EXPECT_EQ(cloudSignIns(), 5u);
}
