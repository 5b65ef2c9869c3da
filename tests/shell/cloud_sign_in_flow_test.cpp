#include "fakes/fake_cloud_server.h"
#include "screens/login/login_screen.h"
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
