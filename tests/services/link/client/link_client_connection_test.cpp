/*
 * Tests LanLinkClient's connection life against the fixture's scripted cashier. They cover having
 * no stored address, storing the address and device id on connect, an unanswered or refused hello,
 * disconnect stopping retries, simultaneous attempts, reconnecting after a loss, and actions
 * queued while offline. Clients come from pairedClient, admittedClient or track, so TearDown
 * disconnects each one. The cashier keeps every line it receives; kindsOfLatestConnection reads
 * that record from the last hello on. Timings rest on quickClientOptions: a 300ms hello wait and a
 * 200ms reconnect delay.
 */
#include "services/link/client/link_client_fixture.h"

namespace norvelle::testing {
namespace {

using json = nlohmann::ordered_json;

class LinkClientConnectionTest : public LinkClientFixture {
protected:
    static json openSession(const std::string& id)
    {
        // The minimal open_session payload; sendThreeActions opens "s1" with it, and later lines
        // refer to that session.
        return {{"id", id}, {"tableId", "table-1"}, {"waiterId", "w1"}, {"shiftId", "shift-1"}};
    }
    static void sendThreeActions(LanLinkClient& client)
    {
        // The order here is the order the tests expect on the wire: open s1, add line l1 with
        // quantity 2, then set l1 to 3.
        client.sendAction(QStringLiteral("open_session"), openSession("s1"));
        client.sendAction(QStringLiteral("add_item"), {{"id", "l1"},
                                                       {"sessionId", "s1"},
                                                       {"productId", "tea"},
                                                       {"employeeId", "w1"},
                                                       {"quantity", 2}});
        client.sendAction(QStringLiteral("update_qty"), {{"id", "l1"}, {"quantity", 3}});
    }
    // The kinds of the lines received on the newest connection, actions by their action.
    std::vector<std::string> kindsOfLatestConnection() const
    {
        // from stays 0 when no hello was received, so every line counts; otherwise the last hello
        // wins. For example, lines [hello, snapshot_request, hello, open_session] give from = 2
        // and kinds [hello, open_session].
        size_t from = 0;
        for (size_t i = 0; i < cashier.all().size(); ++i)
            if (cashier.all()[i].value("type", "") == "hello")
                from = i;
        std::vector<std::string> kinds;
        for (size_t i = from; i < cashier.all().size(); ++i) {
            const json& line = cashier.all()[i];
            // table_action lines are listed under their action, so one list mixes message types
            // and action names in arrival order.
            kinds.push_back(line.value("type", "") == "table_action" ? line.value("action", "")
                                                                      : line.value("type", ""));
        }
        return kinds;
    }
};

TEST_F(LinkClientConnectionTest, WithoutAStoredAddressEverythingFailsAtOnceAndNothingIsScheduled)
{
    // No link_host_ip or port is stored, so every call below must fail without opening a socket.
    auto client = track(std::make_shared<LanLinkClient>(database, preferences, quickClientOptions(clock)));
    EXPECT_FALSE(await(client->reconnectIfConfigured()));
    EXPECT_FALSE(await(client->login(QStringLiteral("0912"), QStringLiteral("pw"))));
    // login leaves the error message for the user in lastError.
    EXPECT_EQ(client->lastError(), QStringLiteral("تعذّر الاتصال بجهاز الكاشير الرئيسي"));
    EXPECT_FALSE(await(client->printTableOrderOnHost({QStringLiteral("l1")}, QStringLiteral("s1"))));
    // Closing a session reports failure as a TableCloseResult carrying a message, not as a bare
    // false.
    EXPECT_EQ(await(client->closeSessionOnHost(QStringLiteral("s1"), QStringLiteral("cash"), 0, QStringLiteral("SDG"),
                                               QStringLiteral("جنيه سوداني"), 1, std::nullopt, std::nullopt)),
              TableCloseResult::failed(
                  QStringLiteral("لا يوجد اتصال بجهاز الكاشير الرئيسي. تأكد من الشبكة وحاول مجدداً.")));
    // Failing for lack of an address must not start the reconnect timer either.
    EXPECT_FALSE(client->isReconnectScheduled());
    EXPECT_EQ(cashier.connectionCount(), 0);
}

TEST_F(LinkClientConnectionTest, ConnectStoresTheAddressInOrderAndIntroducesTheDevice)
{
    // The token is stored before the client is built, and the hello at 380 must carry it
    // unchanged.
    preferences->setString(QStringLiteral("link_access_token"), kClientToken);
    auto client = track(std::make_shared<LanLinkClient>(database, preferences, quickClientOptions(clock)));
    // The application's own client, made before a pairing done by another one.
    clock->advance(5ms);
    auto application = track(std::make_shared<LanLinkClient>(database, preferences, quickClientOptions(clock)));
    std::vector<QString> stored;
    std::vector<bool> states;
    // Both outlive the test (a request still waits): their watch ends with it.
    QObject watch;
    QObject::connect(preferences.get(), &PreferencesStore::changed, &watch,
                     [&](const QString& key) { stored.push_back(key); });
    QObject::connect(client.get(), &LanLinkClient::connectedChanged, &watch, [&](bool on) { states.push_back(on); });

    // The device name is passed with surrounding spaces; 375 expects it stored trimmed.
    EXPECT_TRUE(await(client->connect(QStringLiteral("127.0.0.1"), cashier.port(), QStringLiteral("  جهاز الصالة "))));

    // Exactly these four keys are written, in this order; the token is not rewritten.
    EXPECT_EQ(stored, (std::vector<QString>{QStringLiteral("link_host_ip"), QStringLiteral("link_host_port"),
                                            QStringLiteral("link_device_name"), QStringLiteral("link_device_id")}));
    EXPECT_EQ(preferences->getString(QStringLiteral("link_device_name")), QStringLiteral("جهاز الصالة"));
    const QString deviceId = preferences->getString(QStringLiteral("link_device_id")).value_or(QString());
    // Only the "dev-" prefix is fixed; the rest of the id varies.
    EXPECT_TRUE(deviceId.startsWith(QStringLiteral("dev-"))) << deviceId.toStdString();
    const auto hello = cashier.waitFor("hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(*hello, (json{{"type", "hello"},
                            {"token", kClientToken.toStdString()},
                            {"deviceId", deviceId.toStdString()},
                            {"deviceName", "جهاز الصالة"}}));
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(states, std::vector<bool>{true});
    // Once admitted, the client asks for a snapshot on its own.
    ASSERT_TRUE(cashier.waitFor("snapshot_request"));

    // One installation, one id: across starts and for every client object.
    auto again = track(std::make_shared<LanLinkClient>(database, preferences, quickClientOptions(clock)));
    // application was built before connect stored the id, yet it reports that id too.
    EXPECT_EQ(again->deviceId(), deviceId);
    EXPECT_EQ(application->deviceId(), deviceId);
}

TEST_F(LinkClientConnectionTest, AnUnansweredOrRefusedHelloFailsTheAttemptAndAnotherFollows)
{
    // Pairs a cashier behaviour with the expected lastRejectReason: silence leaves none, and a
    // refusal gives the reason the cashier sent.
    struct Case {
        const char* name;
        ScriptedCashier::Hello hello;
        std::optional<QString> reason;
    };
    for (const Case& c : {Case{"silent", ScriptedCashier::Hello::Silent, std::nullopt},
                          Case{"refused", ScriptedCashier::Hello::Refuse, QStringLiteral("device_limit_reached")}}) {
        SCOPED_TRACE(c.name);
        // A fresh cashier per case, so its connection count starts at zero.
        ScriptedCashier peer;
        peer.hello = c.hello;
        auto client = pairedClient(peer.port());
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(await(client->reconnectIfConfigured()));
        // A silent cashier must not hold the attempt much beyond the 300ms hello wait.
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_FALSE(client->isConnected());
        EXPECT_EQ(client->lastRejectReason(), c.reason);
        // The refused or silent connection is closed, and the next attempt comes by itself.
        EXPECT_TRUE(waitUntil([&] { return !peer.latestOpen(); }));
        EXPECT_TRUE(client->isReconnectScheduled());
        // A second connection to the same peer shows the scheduled retry ran after the 200ms
        // delay.
        EXPECT_TRUE(waitUntil([&] { return peer.connectionCount() >= 2; }));
        // Stops the retries before this case's peer is destroyed at the end of the iteration.
        client->disconnect();
    }
}

TEST_F(LinkClientConnectionTest, AfterDisconnectNoAttemptHappensOnItsOwn)
{
    auto client = admittedClient();
    // Dropping the connection starts an automatic reconnect; the wait needs both the second
    // connection and the client connected again.
    cashier.dropLatest();
    ASSERT_TRUE(waitUntil([&] { return cashier.connectionCount() == 2 && client->isConnected(); }));

    client->disconnect();
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(waitUntil([&] { return !cashier.latestOpen(); }));
    // 800ms is four reconnect delays: a count still at 2 means no retry was scheduled.
    EXPECT_TRUE(holdsFor([&] { return cashier.connectionCount() == 2; }, 800));

    // Also when it comes while an attempt waits for the hello's answer.
    cashier.hello = ScriptedCashier::Hello::Silent;
    bool finished = false;
    bool admitted = true;
    auto attempt = [&]() -> QCoro::Task<void> {
        admitted = co_await client->reconnectIfConfigured();
        finished = true;
    };
    auto running = attempt();
    // The third hello: the two earlier connections plus this attempt.
    ASSERT_TRUE(cashier.waitFor("hello", 3));
    client->disconnect();
    // The pending attempt must end within 100ms of disconnect, well before the hello wait, and
    // report false.
    EXPECT_TRUE(waitUntil([&] { return finished; }, 100));
    EXPECT_FALSE(admitted);
    EXPECT_TRUE(holdsFor([&] { return cashier.connectionCount() == 3; }, 800));
}

TEST_F(LinkClientConnectionTest, AttemptsStartedTogetherShareOneConnection)
{
    auto client = pairedClient(cashier.port());
    std::vector<bool> results;
    // All three coroutines start before any finishes, so all three wait on the same attempt.
    auto attempt = [&]() -> QCoro::Task<void> { results.push_back(co_await client->reconnectIfConfigured()); };
    auto first = attempt();
    auto second = attempt();
    auto third = attempt();
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
    // One connection and one hello serve all three callers.
    EXPECT_TRUE(holdsFor([&] { return cashier.connectionCount() == 1; }, 300));
    EXPECT_EQ(cashier.received("hello").size(), 1u);
}

TEST_F(LinkClientConnectionTest, ALostConnectionOrAnOverlongLineIsFollowedByAReconnect)
{
    for (const bool overlong : {false, true}) {
        SCOPED_TRACE(overlong ? "overlong line" : "dropped by the cashier");
        ScriptedCashier peer;
        LanLinkClientOptions options = quickClientOptions(clock);
        // The 5000-byte line below is longer than this 4096-byte limit.
        options.maxLineBytes = 4096;
        auto client = pairedClient(peer.port(), options);
        ASSERT_TRUE(await(client->reconnectIfConfigured()));
        if (overlong)
            peer.sendRaw(QByteArray(5000, 'x'));
        else
            peer.dropLatest();
        // Either way the client first drops the connection, then reconnects to the same peer.
        EXPECT_TRUE(waitUntil([&] { return !client->isConnected(); }));
        EXPECT_TRUE(waitUntil([&] { return peer.connectionCount() == 2 && client->isConnected(); }));
        client->disconnect();
    }
}

TEST_F(LinkClientConnectionTest, ActionsSentOfflineGoOutInOrderAfterTheNextAcceptedHelloBeforeTheSnapshotRequest)
{
    // Refusing keeps the client offline, so the three actions stay queued.
    cashier.hello = ScriptedCashier::Hello::Refuse;
    auto client = pairedClient(cashier.port());
    sendThreeActions(*client);
    EXPECT_EQ(client->queuedActionCount(), 3);
    // A refused connection takes none of them.
    EXPECT_FALSE(await(client->reconnectIfConfigured()));
    EXPECT_EQ(client->queuedActionCount(), 3);
    EXPECT_TRUE(cashier.received("table_action").empty());

    cashier.hello = ScriptedCashier::Hello::Admit;
    // No reconnect call is made here: the scheduled retry connects once the cashier admits.
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    ASSERT_TRUE(cashier.waitFor("snapshot_request"));
    EXPECT_EQ(client->queuedActionCount(), 0);
    // Queued actions go out after the hello, in the order sent, and before the snapshot request.
    EXPECT_EQ(kindsOfLatestConnection(), (std::vector<std::string>{"hello", "open_session", "add_item", "update_qty",
                                                      "snapshot_request"}));
    // Index 1 is add_item; it travels as a table_action with its action name and the payload under
    // "payload".
    EXPECT_EQ(cashier.received("table_action")[1],
              (json{{"type", "table_action"},
                    {"action", "add_item"},
                    {"payload",
                     {{"id", "l1"}, {"sessionId", "s1"}, {"productId", "tea"}, {"employeeId", "w1"}, {"quantity", 2.0}}}}));

    // Connected, an action goes out at once; one the main cashier could not read is not kept.
    client->sendAction(QStringLiteral("cancel_item"), {{"id", "l1"}, {"employeeId", nullptr}});
    // Of the three actions sent here, only one reaches the cashier. The other two are dropped
    // rather than queued, so 514 finds the queue empty.
    client->sendAction(QStringLiteral("open_session"), {{"id", "s2"}, {"tableId", "table-1"}});
    client->sendAction(QStringLiteral("add_item"), {{"id", "\x01"},
                                                    {"sessionId", "s1"},
                                                    {"productId", "tea"},
                                                    {"employeeId", "w1"},
                                                    {"quantity", 1}});
    ASSERT_TRUE(cashier.waitFor("table_action", 4));
    // Four table_actions in all: the three from the queue plus one from this group, with none
    // arriving later.
    EXPECT_TRUE(holdsFor([&] { return cashier.received("table_action").size() == 4; }, 200));
    EXPECT_EQ(client->queuedActionCount(), 0);
}

TEST_F(LinkClientConnectionTest, AfterTheCashierRestartsQueuedActionsArriveOnceInOrder)
{
    auto client = admittedClient();
    ASSERT_TRUE(cashier.waitFor("snapshot_request"));
    const quint16 port = cashier.port();
    // Stopping the cashier drops the connection and leaves the client retrying.
    cashier.stop();
    ASSERT_TRUE(waitUntil([&] { return !client->isConnected(); }));
    sendThreeActions(*client);
    // The attempts while it is away take nothing.
    ASSERT_TRUE(holdsFor([&] { return client->queuedActionCount() == 3; }, 500));

    // Listening again on the same port keeps the stored address valid.
    ASSERT_TRUE(cashier.listen(port));
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    ASSERT_TRUE(cashier.waitFor("snapshot_request", 2));
    // Only lines since the latest hello are read, so the first connection's lines do not count.
    EXPECT_EQ(kindsOfLatestConnection(),
              (std::vector<std::string>{"hello", "open_session", "add_item", "update_qty", "snapshot_request"}));
    // The queued actions are sent once: no duplicate arrives later.
    EXPECT_TRUE(holdsFor([&] { return cashier.received("table_action").size() == 3; }, 500));
}

} // namespace
} // namespace norvelle::testing
