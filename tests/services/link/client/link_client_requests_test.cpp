/*
 * Tests how the link client's requests to the main cashier end: answers that come after a
 * time-out, close results built from a reply or from no reply, and a later push that settles a
 * close which timed out. The first group runs the client against the fixture's scripted cashier.
 * That cashier records each line the client sends and answers only what the test sends, so each
 * test takes the request it waited for and replies with its requestId. The second group runs a
 * real host on loopback with a client device that keeps its own database. Sign-in, snapshot
 * mirroring, port reuse after a restart and a table close are then checked on both databases.
 */
#include "services/link/client/link_client_fixture.h"
#include "services/link/host/link_host_fixture.h"
#include "services/pos/sale_service.h"
#include "services/tables/table_service.h"
#include "support/closed_port.h"

#include <QRegularExpression>
#include <QTcpServer>

namespace norvelle::testing {
namespace {

using json = nlohmann::ordered_json;

using LinkClientRequestsTest = LinkClientFixture;

// The counter at the end of a request id "req-<ms>-<n>", or -1 when the id
// has another form.
int counterOf(const json& request)
{
    // Static, so the pattern is compiled once; both groups take digits only, so "req-1712-3" gives
    // 3 while "req-x-3" does not match.
    static const QRegularExpression form(QStringLiteral("^req-(\\d+)-(\\d+)$"));
    // A request with no requestId falls back to an empty string, which fails the match and so
    // yields -1.
    const auto match = form.match(QString::fromStdString(request.value("requestId", "")));
    return match.hasMatch() ? match.captured(2).toInt() : -1;
}

TEST_F(LinkClientRequestsTest, AnAnswerAfterItsTimeOutIsIgnoredAndTheNextRequestCountsOn)
{
    auto client = admittedClient();
    std::optional<bool> printed;
    const QStringList lines = {QStringLiteral("l1"), QStringLiteral("l2")};
    auto print = [&]() -> QCoro::Task<void> {
        printed = co_await client->printTableOrderOnHost(lines, QStringLiteral("s1"));
    };
    auto first = print();
    const auto request = cashier.waitFor("print_table_order");
    ASSERT_TRUE(request);
    EXPECT_EQ((*request)["payload"], (json{{"sessionId", "s1"}, {"itemIds", {"l1", "l2"}}}));
    // No reply has been sent yet, so the result can only come from the client's own time-out,
    // which resolves to false.
    ASSERT_TRUE(waitUntil([&] { return printed.has_value(); }));
    EXPECT_FALSE(*printed);
    // This late answer carries the first requestId; the client must drop it rather than give it to
    // the next request.
    cashier.send({{"type", "print_table_order_result"}, {"requestId", (*request)["requestId"]}, {"success", true}});

    printed.reset();
    auto second = print();
    // Count 2 because the scripted cashier keeps every print_table_order line it has received, the
    // abandoned first one included.
    const auto next = cashier.waitFor("print_table_order", 2);
    ASSERT_TRUE(next);
    EXPECT_GE(counterOf(*request), 0) << request->dump();
    // Ids must keep counting past the abandoned request, for example req-<ms>-4 then req-<ms>-5,
    // so the stale answer above cannot match the new one.
    EXPECT_EQ(counterOf(*next), counterOf(*request) + 1);
    cashier.send({{"type", "print_table_order_result"}, {"requestId", (*next)["requestId"]}, {"success", true}});
    ASSERT_TRUE(waitUntil([&] { return printed.has_value(); }));
    EXPECT_TRUE(*printed);
}

TEST_F(LinkClientRequestsTest, ACloseIsAnsweredFromTheMainCashiersReplyOrItsTimeOut)
{
    auto client = admittedClient();
    struct Case {
        const char* name;
        std::optional<json> reply; // none: no answer
        TableCloseResult expected;
    };
    const Case cases[] = {
        {"closed", json{{"success", true}, {"error", nullptr}, {"invoiceNumber", "POS-7"}},
         TableCloseResult::closed(SaleResult::recorded(QStringLiteral("POS-7")))},
        {"refused", json{{"success", false}, {"error", "الجلسة مغلقة"}, {"invoiceNumber", nullptr}},
         TableCloseResult{false, QStringLiteral("الجلسة مغلقة"), std::nullopt}},
        {"silent", std::nullopt, TableCloseResult::failed(QStringLiteral("انتهت مهلة انتظار رد جهاز الكاشير الرئيسي"))},
    };
    // Running total of close_session requests, since waitFor counts matching lines across all
    // three cases.
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TableCloseResult> result;
        auto close = [&]() -> QCoro::Task<void> {
            result = co_await client->closeSessionOnHost(QStringLiteral("s1"), QStringLiteral("bank_transfer"), 2.5,
                                                         QStringLiteral("USD"), QStringLiteral("دولار"), 600,
                                                         QStringLiteral("acc-1"), std::nullopt);
        };
        auto closing = close();
        const auto request = cashier.waitFor("close_session", ++asked);
        ASSERT_TRUE(request);
        // exchangeRate is passed as 600 and expected as 600.0; nlohmann compares integer and float
        // numbers by value, so either encoding passes.
        EXPECT_EQ((*request)["payload"], (json{{"sessionId", "s1"},
                                               {"paymentMethod", "bank_transfer"},
                                               {"discountAmount", 2.5},
                                               {"currencyCode", "USD"},
                                               {"currencyName", "دولار"},
                                               {"exchangeRate", 600.0},
                                               {"bankAccount", "acc-1"},
                                               {"transactionRef", nullptr}}));
        if (c.reply) {
            json reply = {{"type", "close_session_result"}, {"requestId", (*request)["requestId"]}};
            // update overwrites or adds the case's keys, so success, error and invoiceNumber go
            // out in the same line as type and requestId.
            reply.update(*c.reply);
            cashier.send(reply);
        }
        // In the silent case this wait ends only through the client's close time-out, whose
        // message is the expected failed result.
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.expected);
    }
}

TEST_F(LinkClientRequestsTest, ACloseThatTimesOutThenAPushShowingItClosedLeavesItClosedWithoutASaleHere)
{
    // Seeds the client database as an earlier push would have left it: table-1 occupied and
    // session s1 open on it.
    auto table = LocalTablesCompanion::insert(QStringLiteral("table-1"), QStringLiteral("1"), clock->now());
    table.status = QStringLiteral("occupied");
    await(db.insert(table));
    await(db.insert(LocalTableSessionsCompanion::insert(QStringLiteral("s1"), QStringLiteral("table-1"),
                                                        QStringLiteral("w1"), QStringLiteral("shift-1"),
                                                        clock->now())));
    auto client = admittedClient();
    auto sales = std::make_shared<SaleService>(database, std::nullopt, ids(), clock, host);
    auto tables = std::make_shared<TableService>(database, sales, std::nullopt, client, ids(), clock);

    // Nothing answers this close_session, so it ends with the time-out error and records no sale.
    const TableCloseResult result =
        await(tables->closeSession(QStringLiteral("s1"), QStringLiteral("cash"), 0, std::nullopt, std::nullopt, {}));
    EXPECT_EQ(result.error, QStringLiteral("انتهت مهلة انتظار رد جهاز الكاشير الرئيسي"));

    // The main cashier did close it after all, and says so in its next push.
    cashier.send({{"type", "table_state"},
                  {"tables", {{{"id", "table-1"}, {"number", "1"}, {"seats", 4}, {"status", "available"}}}},
                  {"sessions",
                   {{{"id", "s1"},
                     {"tableId", "table-1"},
                     {"waiterId", "w1"},
                     {"shiftId", "shift-1"},
                     {"status", "closed"},
                     {"openedAt", "2025-03-01T14:05:09.000"},
                     {"closedAt", "2025-03-01T15:00:00.000"}}}},
                  {"openShift", nullptr}});
    auto& s = db.localTableSessions();
    // The push is handled asynchronously, so the test polls until the stored session reads closed.
    ASSERT_TRUE(waitUntil([&] {
        return await(db.getSingleOrNull(db::select(s).where(s.id.equals(QStringLiteral("s1")))))->status ==
               QStringLiteral("closed");
    }));
    const auto session = await(db.getSingleOrNull(db::select(s).where(s.id.equals(QStringLiteral("s1")))));
    // closedAt is taken from the push's closedAt and not from the local clock.
    EXPECT_EQ(session->closedAt, QDateTime(QDate(2025, 3, 1), QTime(15, 0)));
    // Still one table: the pushed table-1 updated the seeded row rather than adding a second one.
    EXPECT_EQ(count(db.localTables()), 1u);
    // No sale rows: a close learned from a push is only mirrored here, not recorded as a sale on
    // this device.
    EXPECT_EQ(count(db.localSaleEvents()), 0u);
    EXPECT_EQ(count(db.localSaleItems()), 0u);
}

// A real main cashier's host on loopback and a client device with its own database.
class LinkClientWithHostTest : public LinkHostFixture {
protected:
    // Writes the host address, the running host's port and its token into the client's preferences
    // before the client is built, so the client finds its pairing there.
    std::shared_ptr<LanLinkClient> pairedClient()
    {
        clientPreferences->setString(QStringLiteral("link_host_ip"), QStringLiteral("127.0.0.1"));
        clientPreferences->setInt(QStringLiteral("link_host_port"), port());
        clientPreferences->setString(QStringLiteral("link_access_token"), kToken);
        // A real main cashier's first answers may take a while on a busy machine.
        LanLinkClientOptions options = quickClientOptions(clock);
        // The chained assignment gives all four waits the same 5s.
        options.helloWait = options.loginTimeout = options.snapshotTimeout = options.closeTimeout = 5s;
        m_client = std::make_shared<LanLinkClient>(clientDatabase, clientPreferences, options);
        return m_client;
    }
    void TearDown() override
    {
        // Disconnects the client first, so its socket is closed before the host it talks to is
        // torn down.
        if (m_client)
            m_client->disconnect();
        LinkHostFixture::TearDown();
    }

    // Declared before clientDatabase because members initialise in declaration order, and the
    // database path is built from this directory.
    QTemporaryDir clientDir;
    std::shared_ptr<AppDatabase> clientDatabase =
        std::make_shared<AppDatabase>(clientDir.filePath(QStringLiteral("client.db")));
    AppDatabase& clientDb = *clientDatabase;
    std::shared_ptr<PreferencesStore> clientPreferences = PreferencesStore::inMemory();
    std::shared_ptr<LanLinkClient> m_client;
};

TEST_F(LinkClientWithHostTest, SignInStoresTheStaffRowWithoutPasswordAndMirrorsTheMainCashier)
{
    addStaff(QStringLiteral("e1"), QStringLiteral("0912"), QStringLiteral("secret"), QStringLiteral("t1"));
    preferences->setString(QStringLiteral("company_name"), QStringLiteral("مطعم النيل"));
    auto client = pairedClient();

    // A wrong password yields no employee and leaves the credentials message in lastError.
    EXPECT_FALSE(await(client->login(QStringLiteral("0912"), QStringLiteral("wrong"))));
    EXPECT_EQ(client->lastError(), QStringLiteral("رقم الهاتف أو كلمة السر غير صحيح"));

    // The phone is given with spaces and still matches e1, so it is trimmed before the lookup; the
    // returned row carries an empty pinHash and beneficiaryId.
    const std::optional<LocalEmployee> user = await(client->login(QStringLiteral(" 0912 "), QStringLiteral("secret")));
    ASSERT_TRUE(user);
    EXPECT_EQ(client->lastError(), std::nullopt);
    EXPECT_EQ(user->id, QStringLiteral("e1"));
    EXPECT_EQ(user->phone, QStringLiteral("0912"));
    EXPECT_EQ(user->pinHash, QString());
    EXPECT_EQ(user->beneficiaryId, QString());
    // The snapshot came before the answer.
    auto& t = clientDb.localTables();
    // Two tables and three products come from the host's seed data and are already stored once
    // login returns.
    EXPECT_EQ(await(clientDb.get(db::select(t).orderBy({t.id.asc()}))).size(), 2u);
    EXPECT_EQ(await(clientDb.get(db::select(clientDb.localProducts()))).size(), 3u);
    // The host's company name is mirrored under a separate host_ key, apart from the client's own
    // company_name.
    EXPECT_EQ(clientPreferences->getString(QStringLiteral("host_company_name")), QStringLiteral("مطعم النيل"));

    // A main cashier that cannot be reached.
    await(linkHost->stop());
    client->disconnect();
    EXPECT_FALSE(await(client->login(QStringLiteral("0912"), QStringLiteral("secret"))));
    EXPECT_EQ(client->lastError(), QStringLiteral("تعذّر الاتصال بجهاز الكاشير الرئيسي"));
}

// The main cashier comes back where its paired devices look for it, even
// when a port before it has been freed meanwhile.
TEST_F(LinkClientWithHostTest, AfterARestartTheHostServesItsLastPortAndTheDeviceReconnects)
{
    // busy holds one OS-assigned port, so the host's first candidate is taken.
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::AnyIPv4, 0));
    // Candidate ports in order; the host can only land on the second while busy holds the first.
    const std::vector<quint16> ports = {busy.serverPort(), closedLoopbackPort()};
    const auto restartHost = [&] {
        await(linkHost->stop());
        linkHost.reset();
        startHost({}, ports);
    };
    restartHost();
    ASSERT_EQ(port(), ports[1]);
    auto client = pairedClient();
    ASSERT_TRUE(await(client->reconnectIfConfigured()));

    // With the first candidate freed, the restart checks that the host goes back to its last port,
    // ports[1], and not to the first free entry in the list.
    busy.close();
    restartHost();
    EXPECT_EQ(port(), ports[1]);
    // The client is not told to reconnect, so this passes only if it finds the host again on its
    // own.
    EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }));
}

TEST_F(LinkClientWithHostTest, ATableServedFromTheClientIsClosedOnceOnTheMainCashier)
{
    auto client = pairedClient();
    ASSERT_TRUE(await(client->reconnectIfConfigured()));
    auto sales = std::make_shared<SaleService>(clientDatabase, std::nullopt, ids(), clock, host);
    auto tables = std::make_shared<TableService>(clientDatabase, sales, std::nullopt, client, ids(), clock);
    auto& ct = clientDb.localTables();
    auto& shifts = clientDb.localShifts();
    // Waits for the pushed snapshot, since the session opened next refers to table-1 and shift-1.
    ASSERT_TRUE(waitUntil([&] {
        return await(clientDb.get(db::select(ct))).size() == 2 && await(clientDb.get(db::select(shifts))).size() == 1;
    }));

    await(tables->openSession(QStringLiteral("table-1"), QStringLiteral("w1"), QStringLiteral("shift-1"),
                              QStringLiteral("s1")));
    await(tables->addOrderItem(QStringLiteral("s1"), tea, 2, QStringLiteral("w1"), QStringLiteral("l1")));
    // Waits until order line l1 can be seen through the fixture's line helper before the close is
    // sent.
    ASSERT_TRUE(waitUntil([&] { return line(QStringLiteral("l1")).has_value(); }));

    const TableCloseResult result =
        await(tables->closeSession(QStringLiteral("s1"), QStringLiteral("cash"), 0, std::nullopt, std::nullopt, {}));
    ASSERT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
    // Exactly one sale for s1 on the main cashier, so the close was recorded there once.
    ASSERT_EQ(salesOfSession(QStringLiteral("s1")).size(), 1u);
    EXPECT_EQ(result.saleResult->invoiceNumber, salesOfSession(QStringLiteral("s1")).front().invoiceNumber);
    EXPECT_EQ(itemsOfSale(salesOfSession(QStringLiteral("s1")).front().eventId).size(), 1u);

    // The push brings the close back; the client itself records nothing.
    auto& cs = clientDb.localTableSessions();
    EXPECT_TRUE(waitUntil([&] {
        const auto session = await(clientDb.getSingleOrNull(db::select(cs).where(cs.id.equals(QStringLiteral("s1")))));
        return session && session->status == QStringLiteral("closed");
    }));
    // The client's own database holds no sale events; only the session's closed status came back
    // through the push.
    EXPECT_EQ(await(clientDb.get(db::select(clientDb.localSaleEvents()))).size(), 0u);
}

} // namespace
} // namespace norvelle::testing
