// A session check waits for the cloud; whatever happens to the session
// meanwhile (a sign-out, another sign-in) has the last word.

#include "screens/shell/session_watcher.h"
#include "support/test_app.h"
#include "two_tenant_cloud.h"

#include <QThread>

#include <functional>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

void switchOff(AppDatabase& db, const QString& userId)
{
    auto& e = db.localEmployees();
    await(db.update(e.id.equals(userId), LocalEmployeesCompanion{.isDeleted = true}));
}

std::optional<QString> idOf(const std::optional<LocalEmployee>& user)
{
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

// The whole application, its session watcher and the two-tenant cloud.
struct WatchedApp {
    WatchedApp()
    {
        EXPECT_NE(server.listen(), 0);
        test.preferences->setString(u"server_url"_qs, server.baseUrl());
    }

    ProviderGraph& providers() { return test.app->providers(); }
    std::shared_ptr<AuthService> auth() { return providers().authService.read(); }
    SessionWatcher& watcher() { return *qobject_cast<SessionWatcher*>(test.app->window().pagesWrapper()); }
    bool idle() { return waitUntil([&] { return !watcher().isRunning(); }); }

    // As the login screen does it: the service signs in, the graph is told.
    void signIn(const QString& userId)
    {
        const std::optional<LocalEmployee> user = signInUser(*auth(), userId);
        ASSERT_TRUE(user) << userId.toStdString();
        providers().currentUser.set(user);
    }
    // As the status bar does it.
    void signOut()
    {
        await(auth()->logout());
        providers().currentUser.set(std::nullopt);
    }

    // Signs e1 in and waits for the run that the new tenant row starts.
    void startWithFirstUser()
    {
        signIn(u"e1"_qs);
        ASSERT_TRUE(fetchArrived(server, 0));
        ASSERT_TRUE(idle());
    }

    std::vector<std::string> fetchedPaths(size_t from) const
    {
        std::vector<std::string> paths;
        const auto requests = server.requestsTo(CloudEndpoint::Fetch);
        for (size_t i = from; i < requests.size(); ++i)
            paths.push_back(requests[i].path.toStdString());
        return paths;
    }

    FakeCloudServer server{twoTenants()};
    TestApp test;
};

} // namespace

TEST(SessionCheck, GoesOnOnlyForTheUserItStartedWith)
{
    const struct {
        const char* name;
        std::function<void(AppDatabase&, AuthService&)> meanwhile; // while the tenant pull waits
        std::optional<QString> message;
        std::optional<QString> signedIn; // afterwards
    } cases[] = {
        {"the account is switched off", [](AppDatabase& db, AuthService&) { switchOff(db, u"e1"_qs); },
         AuthService::kAccountStoppedMessage, u"e1"_qs},
        {"the user signs out", [](AppDatabase&, AuthService& auth) { await(auth.logout()); }, std::nullopt,
         std::nullopt},
        {"the account is switched off, the user signs out and another signs in",
         [](AppDatabase& db, AuthService& auth) {
             switchOff(db, u"e1"_qs);
             await(auth.logout());
             ASSERT_TRUE(signInUser(auth, u"e2"_qs));
         },
         std::nullopt, u"e2"_qs},
    };
    for (const auto& c : cases) {
        CloudGraph g;
        std::shared_ptr<AuthService> auth = g.graph->authService.read();
        ASSERT_TRUE(signInUser(*auth, u"e1"_qs)) << c.name;
        delayNextFetch(g.server);
        auto check = auth->revalidateSession();
        ASSERT_TRUE(fetchArrived(g.server, 0)) << c.name;
        c.meanwhile(*g.graph->database.read(), *auth);
        ASSERT_FALSE(check.isReady()) << c.name; // all of it happened while the pull waited

        EXPECT_EQ(await(std::move(check)), c.message) << c.name;
        EXPECT_EQ(idOf(auth->currentUser()), c.signedIn) << c.name;
        EXPECT_EQ(g.preferences->getString(u"auth_user_id"_qs), c.signedIn) << c.name;
    }
}

// The stored sign-in is restored from the database; a sign-in that finishes
// first is not overwritten, nor signed out when the stored account is gone.
TEST(SessionRestore, ASignInMeanwhileHasTheLastWord)
{
    for (const bool storedAccountGone : {false, true}) {
        CloudGraph g;
        std::shared_ptr<AuthService> auth = g.graph->authService.read();
        for (const QString& id : {u"e1"_qs, u"e2"_qs})
            ASSERT_TRUE(signInUser(*auth, id));
        await(auth->logout());
        if (storedAccountGone)
            switchOff(*g.graph->database.read(), u"e1"_qs);
        g.preferences->setString(u"auth_user_id"_qs, u"e1"_qs);
        g.preferences->setBool(u"server_enabled"_qs, false); // both now wait for the database only

        // A busy worker lines the two reads up: the sign-in's is answered first.
        auto busy = g.graph->database.read()->runFuture([](db::Session&) { QThread::msleep(300); });
        auto signIn = auth->loginWithPhoneAndPassword(phoneOf(u"e2"_qs), kPassword);
        auto restore = auth->initSession();
        EXPECT_EQ(idOf(await(std::move(signIn))), u"e2"_qs) << storedAccountGone;
        await(std::move(restore));
        EXPECT_EQ(idOf(auth->currentUser()), u"e2"_qs) << storedAccountGone;
        EXPECT_EQ(g.preferences->getString(u"auth_user_id"_qs), u"e2"_qs) << storedAccountGone;
    }
}

TEST(SessionWatcherRun, PublishesOnlyTheUserItChecked)
{
    const struct {
        const char* name;
        std::function<void(WatchedApp&)> meanwhile; // while the run's tenant pull waits
        std::optional<QString> signedIn;            // afterwards
    } cases[] = {
        {"the user signs out", [](WatchedApp& w) { w.signOut(); }, std::nullopt},
        {"the account is switched off, the user signs out and another signs in",
         [](WatchedApp& w) {
             switchOff(*w.providers().database.read(), u"e1"_qs);
             w.signOut();
             w.signIn(u"e2"_qs);
         },
         u"e2"_qs},
    };
    for (const auto& c : cases) {
        WatchedApp w;
        w.startWithFirstUser();
        const size_t fetches = w.server.requestsTo(CloudEndpoint::Fetch).size();
        delayNextFetch(w.server);
        w.watcher().trigger();
        ASSERT_TRUE(fetchArrived(w.server, fetches)) << c.name;
        c.meanwhile(w);
        ASSERT_TRUE(w.watcher().isRunning()) << c.name; // all of it happened during the run
        ASSERT_TRUE(w.idle()) << c.name;

        EXPECT_EQ(idOf(w.providers().currentUser.read()), c.signedIn) << c.name;
        EXPECT_EQ(idOf(w.auth()->currentUser()), c.signedIn) << c.name;
        EXPECT_FALSE(w.auth()->lastError()) << c.name;
        EXPECT_NE(w.test.app->router().currentPath(), u"/login") << c.name;
    }
}

TEST(SessionWatcherRun, ASignInDuringARunGetsARunOfItsOwn)
{
    WatchedApp w;
    w.startWithFirstUser();
    const size_t fetches = w.server.requestsTo(CloudEndpoint::Fetch).size();
    delayNextFetch(w.server);
    w.watcher().trigger();
    ASSERT_TRUE(fetchArrived(w.server, fetches));
    w.signIn(u"e2"_qs); // its tenant row arrives while e1's check waits
    ASSERT_TRUE(w.watcher().isRunning());
    ASSERT_TRUE(w.idle());

    // The run behind the first one checks e2 and pulls e2's tenant.
    EXPECT_EQ(w.fetchedPaths(fetches),
              (std::vector<std::string>{"/api/beneficiaries/t1", "/api/beneficiaries/t2"}));
    EXPECT_EQ(idOf(w.providers().currentUser.read()), u"e2"_qs);
}

TEST(SessionWatcherRun, ItsOwnTenantRefreshStartsNoFurtherRun)
{
    WatchedApp w;
    w.startWithFirstUser();
    // A server that has a new record for every pull.
    for (int n = 1; n <= 3; ++n) {
        nlohmann::ordered_json record = recordOfTenant(w.server.description(), 0);
        record["companyName"] = "اسم جديد " + std::to_string(n);
        record["updatedAt"] = "2026-02-0" + std::to_string(n) + "T00:00:00";
        w.server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, {{"changed", true}, {"beneficiary", record}}));
    }
    const size_t fetches = w.server.requestsTo(CloudEndpoint::Fetch).size();
    const int runs = w.watcher().completedRuns();
    w.watcher().trigger();
    ASSERT_TRUE(waitUntil([&] { return w.watcher().completedRuns() > runs; }));
    QTest::qWait(500); // room for a run that should not come

    EXPECT_EQ(w.watcher().completedRuns(), runs + 1);
    EXPECT_EQ(w.fetchedPaths(fetches), std::vector<std::string>{"/api/beneficiaries/t1"});
}
