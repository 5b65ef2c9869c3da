/*
 * Tests SyncService::pushPendingEvents and its background loop against the fake cloud server. Each
 * sale is seeded as a local sale event row plus a pending sync_queue entry whose id is q- plus the
 * event id. A run takes the oldest pending entries and sends each tenant's events in chunks under
 * that tenant's token. It then marks every entry from the server's reply. Checks read queue
 * status, retryCount and the sale's syncedAt, plus the SyncRunResult of each run, whose three
 * fields count synced entries, entries the server rejected, and entries left for later.
 */
#include "cloud_fixture.h"

#include "models/remote_json_fields.h"
#include "services/cloud/sync_service.h"

using namespace norvelle;
using namespace norvelle::testing;
using Json = nlohmann::ordered_json;

namespace {

// Pads to three digits, so ev-007 comes before ev-010 and names compare in numeric order up to
// 999.
QString eventName(int n)
{
    return QStringLiteral("ev-%1").arg(n, 3, 10, QLatin1Char('0'));
}

// One seeded sale: the event row the service can look a tenant up in, and the queue entry it
// sends.
struct Sale {
    QString eventId;
    QString tenant;      // of the sale event row; empty: no row at all
    Json payload;        // the queue entry's payload
    QDateTime createdAt;
    QString rawPayload;  // when set, written instead of the payload
};

class SyncServiceTest : public CloudServiceTest {
protected:
    // The fake knows tenants t1 and t2, but only t1's token is stored locally, so t2's entries
    // have no token to go out with.
    SyncServiceTest()
    {
        for (const char* tenant : {"t1", "t2"})
            server.description()["tenants"].push_back(
                {{"id", tenant}, {"syncToken", std::string("tok-") + tenant}});
        await(secrets.write(u"sync_token_t1"_qs, u"tok-t1"_qs));
    }

    // createdAt is kNow plus n/10 whole seconds, e.g. sales 0 to 9 at kNow and sales 20 to 29 at
    // kNow plus 2 s.
    static Sale sale(int n, const QString& tenant = u"t1"_qs)
    {
        // Ten sales share each second, so the order within a second matters too.
        Json payload = {{"eventId", eventName(n).toStdString()},
                        {"beneficiaryId", tenant.toStdString()},
                        {"invoiceNumber", QStringLiteral("POS-ab12-%1").arg(n).toStdString()},
                        {"totalAmount", 10.5}};
        return {eventName(n), tenant, payload, kNow.addSecs(n / 10), {}};
    }

    // Writes all sales in one transaction. Each sale always gets a queue entry of type sale_event,
    // but a sale event row only when it has a tenant. The entry's payload is the raw text when
    // given, else the JSON dump.
    void add(const std::vector<Sale>& sales)
    {
        auto job = [sales](db::Session& s) {
            for (const Sale& sale : sales) {
                if (!sale.tenant.isEmpty()) {
                    auto row = LocalSaleEventsCompanion::insert(sale.eventId, u"dev"_qs, 1, u"POS"_qs, u"sh"_qs, u"e"_qs,
                                                                10.5, u"cash"_qs, sale.createdAt);
                    row.beneficiaryId = sale.tenant;
                    s.insert(row);
                }
                const QString payload = sale.rawPayload.isEmpty()
                    ? QString::fromStdString(sale.payload.dump())
                    : sale.rawPayload;
                s.insert(SyncQueueCompanion::insert(u"q-"_qs + sale.eventId, u"sale_event"_qs, payload, sale.createdAt));
            }
        };
        await(database.transaction(std::move(job)));
    }

    // Seeds count sales numbered from first, all for one tenant; tests move first on to keep ids
    // unique.
    void addMany(int count, const QString& tenant = u"t1"_qs, int first = 0)
    {
        std::vector<Sale> sales;
        for (int n = first; n < first + count; ++n)
            sales.push_back(sale(n, tenant));
        add(sales);
    }

    // Dereferences without a check, so it is only for entries the test created.
    SyncQueueData entry(const QString& eventId)
    {
        auto& q = database.syncQueue();
        return *await(database.getSingleOrNull(db::select(q).where(q.id.equals(u"q-"_qs + eventId))));
    }

    // syncedAt of the sale event row; the row must exist.
    std::optional<QDateTime> syncedAt(const QString& eventId)
    {
        auto& e = database.localSaleEvents();
        return await(database.getSingleOrNull(db::select(e).where(e.eventId.equals(eventId))))->syncedAt;
    }

    // The event ids of each push request, in order.
    std::vector<QStringList> pushedIds() const
    {
        // Reads each recorded push body and collects the eventId inside every envelope's payload.
        std::vector<QStringList> out;
        for (const auto& request : server.requestsTo(CloudEndpoint::Push)) {
            QStringList ids;
            const Json body = request.json();
            for (const auto& event : body["events"])
                ids.append(QString::fromStdString(event["payload"]["eventId"].get<std::string>()));
            out.push_back(ids);
        }
        return out;
    }

    SyncRunResult push() { return await(service.pushPendingEvents()); }

    // Built with a 60-second interval, but startBackgroundSync is never called on this instance,
    // so only the tests' own calls run a push.
    std::shared_ptr<SyncService> sharedService = std::make_shared<SyncService>(
        sharedDatabase, preferences, sharedSecrets, network, [this] { return online; }, clock, std::chrono::seconds(60),
        kTestTimeouts);
    SyncService& service = *sharedService;
};

} // namespace

// 250 entries go out as chunks of 100, 100 and 50 in creation order under t1's bearer token. Each
// synced entry's sale row gets syncedAt from the fake clock.
TEST_F(SyncServiceTest, SendsChunksOfAHundredInCreationOrder)
{
    addMany(250);
    EXPECT_EQ(push(), (SyncRunResult{250, 0, 0}));

    const auto pushed = pushedIds();
    ASSERT_EQ(pushed.size(), 3u);
    EXPECT_EQ(pushed[0].size(), 100);
    EXPECT_EQ(pushed[1].size(), 100);
    EXPECT_EQ(pushed[2].size(), 50);
    QStringList all = pushed[0] + pushed[1] + pushed[2];
    QStringList expected;
    for (int n = 0; n < 250; ++n)
        expected.append(eventName(n));
    EXPECT_EQ(all, expected);

    EXPECT_EQ(server.requests().front().header("Authorization"), "Bearer tok-t1");
    EXPECT_EQ(entry(eventName(0)).status, u"synced");
    EXPECT_EQ(entry(eventName(249)).status, u"synced");
    EXPECT_EQ(syncedAt(eventName(249)), kNow);
}

// A run reads at most 500 pending entries. 600 seeded take two runs of five chunks and one chunk,
// and a third run with nothing pending sends nothing: six requests in all.
TEST_F(SyncServiceTest, ARunTakesTheFiveHundredOldest)
{
    addMany(600);
    EXPECT_EQ(push().syncedCount, 500);
    EXPECT_EQ(entry(eventName(499)).status, u"synced");
    EXPECT_EQ(entry(eventName(500)).status, u"pending");
    EXPECT_EQ(push().syncedCount, 100);
    EXPECT_EQ(push(), (SyncRunResult{0, 0, 0}));
    EXPECT_EQ(server.requestsTo(CloudEndpoint::Push).size(), 6u);
}

// Each payload is wrapped in an envelope with entityType sale_event. An empty beneficiaryId is
// filled from the sale event row, and a missing key is appended after the payload's other keys,
// which keep their order. Entries with no tenant to find, or whose payload is not a JSON object,
// are marked failed and never sent.
TEST_F(SyncServiceTest, EachEventTravelsInItsEnvelopeForItsTenant)
{
    Sale blankTenant = sale(1);
    blankTenant.payload["beneficiaryId"] = "";           // found through its sale event row
    Sale noTenantKey = sale(2);
    noTenantKey.payload.erase("beneficiaryId");           // the key is added last
    Sale orphan = sale(3);
    orphan.payload["beneficiaryId"] = "";
    orphan.tenant.clear();                                // no sale event row: failed
    Sale unreadable = sale(4);
    unreadable.rawPayload = u"{not json"_qs;
    Sale array = sale(5);
    array.rawPayload = u"[1]"_qs;
    add({blankTenant, noTenantKey, orphan, unreadable, array});

    EXPECT_EQ(push(), (SyncRunResult{2, 0, 0})); // the failed ones are not counted
    const auto requests = server.requestsTo(CloudEndpoint::Push);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body,
              R"({"events":[)"
              R"({"entityType":"sale_event","payload":{"eventId":"ev-001","beneficiaryId":"t1","invoiceNumber":"POS-ab12-1","totalAmount":10.5}},)"
              R"({"entityType":"sale_event","payload":{"eventId":"ev-002","invoiceNumber":"POS-ab12-2","totalAmount":10.5,"beneficiaryId":"t1"}}]})");
    for (const Sale& failed : {orphan, unreadable, array})
        EXPECT_EQ(entry(failed.eventId).status, u"failed") << failed.eventId.toStdString();
}

// Entries of a tenant without a stored token are counted as left for later and stay pending with
// retryCount unchanged, while other tenants still send.
TEST_F(SyncServiceTest, ATenantWithoutATokenIsSkipped)
{
    addMany(3, u"t2"_qs, 0);
    addMany(2, u"t1"_qs, 10);
    EXPECT_EQ(push(), (SyncRunResult{2, 0, 3}));
    EXPECT_EQ(pushedIds(), (std::vector<QStringList>{{eventName(10), eventName(11)}}));
    EXPECT_EQ(entry(eventName(0)).status, u"pending");
    EXPECT_EQ(entry(eventName(0)).retryCount, 0);
}

// Accepted and duplicate both mark the entry synced with a syncedAt. A rejection marks it failed
// with no syncedAt and counts in the second field. An event the reply never names stays pending
// with one retry used.
TEST_F(SyncServiceTest, TheServersVerdictMarksEachEntry)
{
    addMany(5);
    server.setEventVerdict(eventName(1), EventVerdict::Duplicate);
    server.setEventVerdict(eventName(2), EventVerdict::Reject, u"bad total"_qs);
    server.setEventVerdict(eventName(3), EventVerdict::Ignore);
    EXPECT_EQ(push(), (SyncRunResult{3, 1, 0}));

    EXPECT_EQ(entry(eventName(0)).status, u"synced");
    EXPECT_EQ(entry(eventName(1)).status, u"synced");
    EXPECT_EQ(syncedAt(eventName(1)), kNow);
    EXPECT_EQ(entry(eventName(2)).status, u"failed");
    EXPECT_FALSE(syncedAt(eventName(2)).has_value());
    EXPECT_EQ(entry(eventName(3)).status, u"pending");
    EXPECT_EQ(entry(eventName(3)).retryCount, 1);

    // An event in both lists of a reply is still one entry, marked and counted once.
    addMany(1, u"t1"_qs, 20);
    server.enqueue(CloudEndpoint::Push, CannedReply::json(200, {{"accepted", {eventName(20).toStdString()}},
                                                                {"duplicates", {eventName(20).toStdString()}}}));
    EXPECT_EQ(push(), (SyncRunResult{1, 0, 0})); // ev-003 again unmentioned: another retry
    EXPECT_EQ(entry(eventName(20)).status, u"synced");
    EXPECT_EQ(entry(eventName(3)).retryCount, 2);
}

// An entry the server keeps ignoring reaches retryCount 10 and fails on that run. Later runs never
// read it, so the eleventh run sends nothing.
TEST_F(SyncServiceTest, TheTenthUnansweredTryGivesUp)
{
    addMany(1);
    server.setEventVerdict(eventName(0), EventVerdict::Ignore);
    for (int run = 1; run <= 10; ++run) {
        push();
        const SyncQueueData e = entry(eventName(0));
        EXPECT_EQ(e.retryCount, run);
        EXPECT_EQ(e.status, run < 10 ? u"pending" : u"failed") << "run " << run;
    }
    push();
    EXPECT_EQ(server.requestsTo(CloudEndpoint::Push).size(), 10u); // a failed entry is never read again
}

// Each case seeds 150 entries, so a refused first chunk of 100 has a second chunk that must not be
// sent: exactly one new request per case, with all 100 counted as left. Only 401 removes the
// token, and only 400 costs the chunk a retry.
TEST_F(SyncServiceTest, ARefusedChunkLeavesTheTenantsLaterChunks)
{
    const struct {
        int status;
        bool tokenKept;
        int retries;
    } cases[] = {{401, false, 0}, {403, true, 0}, {500, true, 0}, {302, true, 0}, {400, true, 1}};
    int first = 0;
    for (const auto& c : cases) {
        // Written again for every case, since the 401 case removes it.
        await(secrets.write(u"sync_token_t1"_qs, u"tok-t1"_qs));
        addMany(150, u"t1"_qs, first);
        const int requestsBefore = int(server.requestsTo(CloudEndpoint::Push).size());
        server.enqueue(CloudEndpoint::Push, CannedReply{c.status, "", {}, {}, false});

        EXPECT_EQ(push(), (SyncRunResult{0, 0, 100})) << c.status;
        EXPECT_EQ(int(server.requestsTo(CloudEndpoint::Push).size()), requestsBefore + 1) << c.status;
        EXPECT_EQ(await(secrets.read(u"sync_token_t1"_qs)).has_value(), c.tokenKept) << c.status;
        EXPECT_EQ(entry(eventName(first)).status, u"pending") << c.status;
        EXPECT_EQ(entry(eventName(first)).retryCount, c.retries) << c.status;
        EXPECT_EQ(entry(eventName(first + 100)).retryCount, 0) << c.status; // not sent

        // Clear the way for the next case.
        await(database.customStatement(u"UPDATE sync_queue SET status = 'synced'"_qs));
        // Ids move on by 1000, so no case reuses an earlier event name.
        first += 1000;
    }
}

TEST_F(SyncServiceTest, OnlyALastingRefusalCostsATry)
{
    // A status that says the server cannot take the request just now (a
    // time-out, too many requests, a server or proxy failure) costs no try,
    // like an unreachable server; any other refusal but 401 and 403 costs one.
    const struct {
        int status;
        int retries;
    } cases[] = {
        {408, 0}, {429, 0}, {500, 0}, {502, 0}, {503, 0}, {504, 0}, {599, 0},
        {400, 1}, {404, 1}, {409, 1}, {422, 1}, {499, 1}, {600, 1},
        // A redirect (a maintenance page, a portal) is no answer of the push.
        {301, 0}, {302, 0}, {303, 0}, {307, 0}, {308, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        addMany(1, u"t1"_qs, n);
        server.enqueue(CloudEndpoint::Push, CannedReply{c.status, "", {}, {}, false});
        // Every case leaves the entry pending and counted as left. Only retryCount tells a passing
        // refusal from a lasting one, e.g. 599 costs nothing but 600 costs one.
        EXPECT_EQ(push(), (SyncRunResult{0, 0, 1})) << c.status;
        EXPECT_EQ(entry(eventName(n)).status, u"pending") << c.status;
        EXPECT_EQ(entry(eventName(n)).retryCount, c.retries) << c.status;
        await(database.customStatement(u"UPDATE sync_queue SET status = 'synced'"_qs));
        ++n;
    }
}

// A 200 whose body is empty, HTML, plain text or a JSON array counts as no answer. kMaxRetries
// such runs leave retryCount at 0, and the next run, answered normally by the fake, syncs the
// entry.
TEST_F(SyncServiceTest, ASuccessWithoutAReadableBodyCostsNoTry)
{
    const QByteArray bodies[] = {"", "<html><body>صيانة</body></html>", "OK", "[]"};
    int n = 0;
    for (const QByteArray& body : bodies) {
        addMany(1, u"t1"_qs, n);
        for (int run = 0; run < SyncService::kMaxRetries; ++run) {
            server.enqueue(CloudEndpoint::Push, CannedReply{200, body, {}, {}, false});
            push();
        }
        EXPECT_EQ(entry(eventName(n)).status, u"pending") << body.toStdString();
        EXPECT_EQ(entry(eventName(n)).retryCount, 0) << body.toStdString();
        EXPECT_EQ(push(), (SyncRunResult{1, 0, 0})) << body.toStdString(); // the server is back
        ++n;
    }
}

// Two more 502 runs than kMaxRetries never touch retryCount, so an outage alone cannot fail an
// entry.
TEST_F(SyncServiceTest, ALongOutageNeverGivesASaleUp)
{
    addMany(1);
    for (int run = 0; run < SyncService::kMaxRetries + 2; ++run) {
        server.enqueue(CloudEndpoint::Push, CannedReply{502, "", {}, {}, false});
        EXPECT_EQ(push(), (SyncRunResult{0, 0, 1}));
    }
    EXPECT_EQ(entry(eventName(0)).retryCount, 0);
    EXPECT_EQ(push(), (SyncRunResult{1, 0, 0})); // the server is back
    EXPECT_EQ(entry(eventName(0)).status, u"synced");
}

// The 401 is delayed 300 ms so a fresh token can be stored while the request is in flight. The 401
// removes nothing, because the stored token is no longer the one that was sent.
TEST_F(SyncServiceTest, A401ForTheOldTokenKeepsOneStoredMeanwhile)
{
    addMany(1);
    server.enqueue(CloudEndpoint::Push, CannedReply{401, "", {}, std::chrono::milliseconds(300), false});
    auto pushing = service.pushPendingEvents();
    // Waits until the fake has recorded the push, so the write below comes after the old token was
    // sent.
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(CloudEndpoint::Push).empty(); }));
    // A sign-in stores a fresh token while the push waits for its answer.
    await(secrets.write(u"sync_token_t1"_qs, u"tok-fresh"_qs));

    EXPECT_EQ(await(std::move(pushing)), (SyncRunResult{0, 0, 1}));
    EXPECT_EQ(server.requestsTo(CloudEndpoint::Push).front().header("Authorization"), "Bearer tok-t1");
    EXPECT_EQ(await(secrets.read(u"sync_token_t1"_qs)), u"tok-fresh"_qs);
}

// The second reply is delayed 1500 ms, far beyond the service's 300 ms time-out setting. The run
// ends at that chunk and sends no third one. The first chunk's marks stay, and the time-out costs
// no retry and keeps the token.
TEST_F(SyncServiceTest, AnUnreachableServerEndsTheRunAndKeepsEarlierMarks)
{
    addMany(250);
    Json firstChunk = Json::array();
    for (int n = 0; n < 100; ++n)
        firstChunk.push_back(eventName(n).toStdString());
    server.enqueue(CloudEndpoint::Push, CannedReply::json(200, {{"accepted", firstChunk}}));
    server.enqueue(CloudEndpoint::Push, CannedReply{200, "{}", {}, std::chrono::milliseconds(1500), false});
    auto impatient = std::make_shared<SyncService>(
        sharedDatabase, preferences, sharedSecrets, network, [] { return true; }, clock, std::chrono::seconds(60),
        ApiTimeouts{std::chrono::milliseconds(300), std::chrono::seconds(3)});

    // The first chunk is answered, the second never: only the first counts.
    EXPECT_EQ(await(impatient->pushPendingEvents()), (SyncRunResult{100, 0, 0}));
    EXPECT_EQ(server.requestsTo(CloudEndpoint::Push).size(), 2u);
    EXPECT_EQ(entry(eventName(99)).status, u"synced");
    EXPECT_EQ(entry(eventName(100)).status, u"pending");
    EXPECT_EQ(entry(eventName(100)).retryCount, 0);
    EXPECT_EQ(await(secrets.read(u"sync_token_t1"_qs)), u"tok-t1"_qs);
}

// Either server_enabled false or a null preferences pointer makes a run return all zeros without
// sending anything. The second service uses the constructor's default interval and time-outs.
TEST_F(SyncServiceTest, NoClientNoRun)
{
    addMany(1);
    preferences->setBool(u"server_enabled"_qs, false);
    EXPECT_EQ(push(), (SyncRunResult{0, 0, 0}));
    auto withoutPreferences =
        std::make_shared<SyncService>(sharedDatabase, nullptr, sharedSecrets, network, [] { return true; }, clock);
    EXPECT_EQ(await(withoutPreferences->pushPendingEvents()), (SyncRunResult{0, 0, 0}));
    EXPECT_TRUE(server.requests().empty());
}

// syncIfOnline starts a run only when none is in progress; a call during a run returns an already
// finished result.
TEST_F(SyncServiceTest, RunsNeverOverlapAndNothingEscapesThem)
{
    addMany(3);
    auto first = service.syncIfOnline();
    EXPECT_TRUE(service.isBusy());
    auto second = service.syncIfOnline(); // a tick during the run: dropped
    EXPECT_TRUE(second.isReady());
    await(std::move(first));
    EXPECT_FALSE(service.isBusy());
    EXPECT_EQ(server.requestsTo(CloudEndpoint::Push).size(), 1u);

    // A reply that cannot be read ends the run; the error stays inside it.
    addMany(1, u"t1"_qs, 50);
    server.enqueue(CloudEndpoint::Push, CannedReply::json(200, {{"rejected", {"ev-050"}}}));
    await(service.syncIfOnline());
    EXPECT_FALSE(service.isBusy());
    // An unreadable reply ends a syncIfOnline run without changing status or retryCount, while a
    // direct pushPendingEvents call lets ApiFormatError through.
    EXPECT_EQ(entry(eventName(50)).status, u"pending");
    server.enqueue(CloudEndpoint::Push, CannedReply::json(200, {{"rejected", {"ev-050"}}}));
    EXPECT_THROW(push(), ApiFormatError);

    online = false;
    await(service.syncIfOnline());
    // Three requests: the first run, the quiet failure and the thrown one; the offline call adds
    // none.
    EXPECT_EQ(server.requestsTo(CloudEndpoint::Push).size(), 3u);
}

// With a 20 ms interval nothing is sent at start, and the first tick pushes the entry. Stopping
// halts the timer, but a run already in flight may still finish, hence the wait for isBusy to
// clear.
TEST_F(SyncServiceTest, TheTimerRunsUntilStopped)
{
    auto ticking = std::make_shared<SyncService>(sharedDatabase, preferences, sharedSecrets, network,
                                                 [] { return true; }, clock, std::chrono::milliseconds(20),
                                                 kTestTimeouts);
    addMany(1);
    ticking->startBackgroundSync();
    EXPECT_TRUE(ticking->isBackgroundSyncRunning());
    EXPECT_TRUE(server.requests().empty()); // the first run waits one interval
    EXPECT_TRUE(waitUntil([&] { return entry(eventName(0)).status == u"synced"; }));
    ticking->stopBackgroundSync();
    EXPECT_FALSE(ticking->isBackgroundSyncRunning());
    EXPECT_TRUE(waitUntil([&] { return !ticking->isBusy(); }));
}
