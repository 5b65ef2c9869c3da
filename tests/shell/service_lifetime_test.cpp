// An operation of a service may still wait for the cloud when the provider
// graph lets the service go (a role change, a rebuild, the end of the
// application). It must end in the service it started in, never in freed
// memory: the AddressSanitizer build of this test is the judge of that.

#include "database/record/errors.h"
#include "two_tenant_cloud.h"

#include <functional>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

QString describe(const std::optional<QString>& message)
{
    return message.value_or(u"none"_qs);
}
QString describe(const std::optional<LocalEmployee>& user)
{
    return user ? user->id : u"none"_qs;
}

// What an operation came to; the task is all the test holds of it.
template <typename T>
QCoro::Task<QString> outcomeOf(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return u"done"_qs;
        } else {
            const T value = co_await std::move(task);
            co_return describe(value);
        }
    } catch (const db::DatabaseError&) {
        co_return u"database closed"_qs;
    }
}

CannedReply delayed(nlohmann::ordered_json body)
{
    CannedReply reply = CannedReply::json(200, body);
    reply.headerDelay = std::chrono::milliseconds(300);
    return reply;
}

void addPendingSale(AppDatabase& db)
{
    auto entry = SyncQueueCompanion::insert(u"q1"_qs, u"sale_event"_qs,
                                            uR"({"eventId":"ev-1","beneficiaryId":"t1"})"_qs, QDateTime::currentDateTime());
    entry.status = u"pending"_qs;
    await(db.insert(entry));
}

void becomeClient(CloudGraph& g)
{
    g.preferences->setString(u"device_role"_qs, u"client"_qs);
    g.graph->deviceRole.invalidate();
}

} // namespace

TEST(ServiceLifetime, AnOperationEndsInTheServiceItStartedIn)
{
    using Start = std::function<QCoro::Task<QString>(CloudGraph&)>;
    using LetGo = std::function<void(CloudGraph&)>;
    // Each operation reads its service from the graph and keeps nothing of it.
    const Start check = [](CloudGraph& g) {
        delayNextFetch(g.server, std::chrono::milliseconds(300));
        return outcomeOf(g.graph->authService.read()->revalidateSession());
    };
    const Start signIn = [](CloudGraph& g) {
        const nlohmann::ordered_json record = recordOfTenant(g.server.description(), 1);
        g.server.enqueue(CloudEndpoint::Login, delayed({{"beneficiary", record}, {"syncToken", "token-2"}}));
        return outcomeOf(g.graph->authService.read()->loginWithPhoneAndPassword(phoneOf(u"e2"_qs), kPassword));
    };
    const Start push = [](CloudGraph& g) {
        addPendingSale(*g.graph->database.read());
        g.server.enqueue(CloudEndpoint::Push, delayed({{"accepted", {"ev-1"}}}));
        return outcomeOf(g.graph->syncService.read()->syncIfOnline());
    };
    const LetGo endGraph = [](CloudGraph& g) { g.graph.reset(); };

    const struct {
        const char* name;
        Start start;
        LetGo letGo;
        QString outcome;
    } cases[] = {
        {"a session check, the role changes", check, becomeClient, u"none"_qs},
        {"a session check, the application ends", check, endGraph, u"database closed"_qs},
        {"a sign-in, the role changes", signIn, becomeClient, u"e2"_qs},
        {"a sign-in, the application ends", signIn, endGraph, u"database closed"_qs},
        {"a push, the sync service is rebuilt", push, [](CloudGraph& g) { g.graph->syncService.invalidate(); },
         u"done"_qs},
        {"a push, the application ends", push, endGraph, u"done"_qs},
    };
    for (const auto& c : cases) {
        CloudGraph g;
        ASSERT_TRUE(signInUser(*g.graph->authService.read(), u"e1"_qs)) << c.name;
        const size_t requests = g.server.requests().size();
        QCoro::Task<QString> operation = c.start(g);
        ASSERT_TRUE(waitUntil([&] { return g.server.requests().size() > requests; })) << c.name;
        ASSERT_FALSE(operation.isReady()) << c.name;
        c.letGo(g);
        EXPECT_EQ(await(std::move(operation)), c.outcome) << c.name;
    }
}

// The session watcher and the push timer start their work and do not wait for
// it; when the application ends under it, the work ends quietly.
TEST(ServiceLifetime, WorkNobodyWaitsForOutlivesTheApplication)
{
    CloudGraph g;
    ASSERT_TRUE(signInUser(*g.graph->authService.read(), u"e1"_qs));
    addPendingSale(*g.graph->database.read());
    g.server.enqueue(CloudEndpoint::Push, delayed({{"accepted", {"ev-1"}}}));
    delayNextFetch(g.server, std::chrono::milliseconds(300));
    const size_t requests = g.server.requests().size();
    g.graph->syncService.read()->syncIfOnline();
    g.graph->authService.read()->revalidateSession();
    ASSERT_TRUE(waitUntil([&] { return g.server.requests().size() == requests + 2; }));

    g.graph.reset();
    QTest::qWait(800); // both replies arrive and their work ends
}
