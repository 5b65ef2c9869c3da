/*
 * Drives the whole application through its login screen over a seeded local database, with the
 * cloud turned off or pointed at an address where nothing listens, and checks where the router
 * lands, what the providers and preferences hold and what the snack bar shows. Each test builds a
 * TestApp whose seed callback adds one admin employee and that employee's tenant row; the helpers
 * fill the login fields and submit as a user would. Sign-in, default-table seeding and session
 * checks all finish later on the event loop, so every outcome is awaited with waitUntil rather
 * than read right after the call.
 */
#include "screens/login/login_screen.h"
#include "screens/shell/session_watcher.h"
#include "services/auth/phone_authentication.h"
#include "support/async.h"
#include "support/test_app.h"
#include "ui/snack_bar_host.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::TestApp;
using norvelle::testing::waitUntil;

namespace {

// Seeds an admin whose stored password is hashed with passwordHash, so a sign-in typing the plain
// password matches it, and then writes the tenant row so a local sign-in finds a tenant without
// any cloud call.
void addEmployee(AppDatabase& db, const QString& id, const QString& phone, const QString& password,
                 const QString& tenant)
{
    auto c = LocalEmployeesCompanion::insert(id, u"سارة"_qs, phone, passwordHash(password), QDateTime::currentDateTime());
    c.phone = std::optional<QString>(phone);
    c.beneficiaryId = tenant;
    c.role = u"admin"_qs;
    await(db.insert(c));
    // The tenant's row, as the first cloud sign-in leaves it.
    const QDateTime now = QDateTime::currentDateTime();
    await(db.upsert(LocalBeneficiariesCompanion::insert(tenant, u"مطعم"_qs, now, now)));
}

// qobject_cast gives null when the current page is not a LoginScreen, so callers must already be
// on /login.
LoginScreen* loginPage(Application& app)
{
    return qobject_cast<LoginScreen*>(app.router().currentPage());
}

// An ASSERT failing here returns only from this helper; the calling test records the failure but
// goes on.
void signIn(Application& app, const QString& phone, const QString& password)
{
    LoginScreen* login = loginPage(app);
    ASSERT_NE(login, nullptr);
    login->phoneField()->setText(phone);
    login->passwordField()->setText(password);
    login->submit();
}

} // namespace

TEST(SignInFlow, FromTheSplashToHomeWithDefaultTables)
{
    TestApp test([](AppDatabase& db) { addEmployee(db, u"e1"_qs, u"0912"_qs, u"سر"_qs, u"t1"_qs); });
    test.preferences->setBool(u"server_enabled"_qs, false); // no cloud: a local sign-in
    Application& app = *test.app;

    // The app opens on /splash and moves to /login by itself within five seconds.
    app.start();
    EXPECT_EQ(app.router().currentPath(), u"/splash");
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/login"; }, 5000));

    // A wrong password leaves the user on the login page with the shared error text and an emptied
    // password field.
    signIn(app, u"0912"_qs, u"خطأ"_qs);
    ASSERT_TRUE(waitUntil([&] { return !loginPage(app)->isLoading(); }));
    EXPECT_EQ(loginPage(app)->errorText(), kWrongCredentialsMessage);
    EXPECT_TRUE(loginPage(app)->passwordField()->text().isEmpty());

    // The spaces around the number are trimmed before the lookup, as reaching /home shows.
    signIn(app, u" 0912 "_qs, u"سر"_qs);
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/home"; }));
    EXPECT_EQ(app.providers().currentUser.read()->id, u"e1");
    EXPECT_EQ(app.providers().currentTenantId.read(), u"t1");
    // The wrong attempt above wrote a failure record for 0912; a successful sign-in removes it.
    EXPECT_FALSE(test.preferences->containsKey(u"login_fails_0912"_qs));
    AppDatabase& db = *app.providers().database.read();
    // Default tables are written after the move to /home, so the count is polled until t1 has its
    // 50.
    ASSERT_TRUE(waitUntil([&] {
        auto& t = db.localTables();
        return await(db.get(db::select(t).where(t.beneficiaryId.equals(u"t1"_qs)))).size() == 50u;
    }));
}

// A number without an account here may still be the cloud's: it is counted too.
TEST(SignInFlow, EveryNumberTriedKeepsAFailureRecord)
{
    TestApp test([](AppDatabase& db) { addEmployee(db, u"e1"_qs, u"0912"_qs, u"سر"_qs, u"t1"_qs); });
    test.preferences->setBool(u"server_enabled"_qs, false);
    Application& app = *test.app;
    app.router().go(u"/login"_qs);
    // 0977 has no local account, yet its failed attempt is recorded just like the known number's.
    for (const QString& phone : {u"0977"_qs, u"0912"_qs}) {
        signIn(app, phone, u"خطأ"_qs);
        ASSERT_TRUE(waitUntil([&] { return !loginPage(app)->isLoading(); }));
        EXPECT_EQ(loginPage(app)->errorText(), kWrongCredentialsMessage);
    }
    EXPECT_TRUE(test.preferences->containsKey(u"login_fails_0977"_qs));
    EXPECT_TRUE(test.preferences->containsKey(u"login_fails_0912"_qs));
}

// When the default tables cannot be written, none of them is, and the cashier
// is told; the sign-in itself goes on.
TEST(SignInFlow, UnseedableDefaultTablesAreReported)
{
    // Seeding table 10 for t1 collides on this id, so the whole default-table write fails.
    TestApp test([](AppDatabase& db) {
        addEmployee(db, u"e1"_qs, u"0912"_qs, u"سر"_qs, u"t1"_qs);
        // Another tenant's row holds the id that table 10 of t1 would take.
        auto taken = LocalTablesCompanion::insert(u"default-table-t1-10"_qs, u"10"_qs, QDateTime::currentDateTime());
        taken.beneficiaryId = u"t2"_qs;
        await(db.insert(taken));
    });
    test.preferences->setBool(u"server_enabled"_qs, false);
    Application& app = *test.app;
    app.router().go(u"/login"_qs);
    signIn(app, u"0912"_qs, u"سر"_qs);
    // The error is reported asynchronously, hence the wait for the snack bar text.
    ASSERT_TRUE(waitUntil([&] {
        return app.window().snackBar().currentText() == u"تعذّر إنشاء الطاولات الافتراضية، ستُعاد المحاولة عند تسجيل الدخول التالي";
    }));
    EXPECT_EQ(app.window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/home"; }));
    AppDatabase& db = *app.providers().database.read();
    auto& t = db.localTables();
    // Not one table exists for t1: the seeding is all or nothing, yet the user still reached
    // /home.
    EXPECT_TRUE(await(db.get(db::select(t).where(t.beneficiaryId.equals(u"t1"_qs)))).empty());
}

TEST(SignInFlow, AnUnreachableCloudWarnsAndSignsInLocally)
{
    TestApp test([](AppDatabase& db) { addEmployee(db, u"e1"_qs, u"0912"_qs, u"سر"_qs, u"t1"_qs); });
    // With the cloud enabled but unreachable, sign-in falls back to the local account and shows a
    // warning.
    test.preferences->setString(u"server_url"_qs, u"http://127.0.0.1:1"_qs); // nothing listens there
    Application& app = *test.app;
    app.router().go(u"/login"_qs);
    signIn(app, u"0912"_qs, u"سر"_qs);
    // The longer timeout leaves room for the failed cloud attempt before the local sign-in.
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/home"; }, 15000));
    EXPECT_EQ(app.window().snackBar().currentText(),
              u"تعذّر الوصول لخادم المستفيدين - تم الدخول بآخر بيانات محفوظة على هذا الجهاز");
    EXPECT_EQ(app.window().snackBar().currentKind(), SnackBarHost::Kind::Warning);
}

TEST(SignInFlow, TheWatcherSignsOutASwitchedOffAccount)
{
    TestApp test([](AppDatabase& db) { addEmployee(db, u"e1"_qs, u"0912"_qs, u"سر"_qs, u"t1"_qs); });
    test.preferences->setBool(u"server_enabled"_qs, false);
    Application& app = *test.app;
    AppDatabase& db = *app.providers().database.read();
    app.router().go(u"/login"_qs);
    signIn(app, u"0912"_qs, u"سر"_qs);
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/home"; }));

    auto& e = db.localEmployees();
    // The account is switched off directly in the database, behind the signed-in session's back.
    await(db.update(e.id.equals(u"e1"_qs), LocalEmployeesCompanion{.isDeleted = true}));
    auto* watcher = qobject_cast<SessionWatcher*>(app.window().pagesWrapper());
    ASSERT_NE(watcher, nullptr);
    // trigger runs the session check now instead of waiting for its schedule.
    watcher->trigger();
    ASSERT_TRUE(waitUntil([&] { return app.router().currentPath() == u"/login"; }));
    EXPECT_FALSE(app.providers().currentUser.read());
    EXPECT_EQ(loginPage(app)->errorText(), u"تم إيقاف هذا الحساب. تواصل مع مدير النظام.");
    // Signing out also drops the stored user id, so the next start restores no one.
    EXPECT_FALSE(test.preferences->containsKey(u"auth_user_id"_qs));
}
