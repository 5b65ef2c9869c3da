/*
 * Tests BeneficiaryApi, the HTTP client for the cloud service, against a local server from
 * CloudTest. The server replays canned replies queued per endpoint and records every request. The
 * tests cover choosing the base URL from preferences, the exact bytes sent for login, fetch and
 * push, and how each status maps to a result or an exception. They also cover the limits on
 * waiting time and reply size. ApiException carries an unexpected HTTP status. ApiUnavailable
 * carries a connection, timeout or unreadable-body failure. ApiFormatError covers readable JSON
 * whose fields do not fit.
 */
#include "cloud_fixture.h"

#include "fakes/chunked_reply_sender.h"
#include "models/remote_json_fields.h"

#include <QTcpServer>
#include <QThread>

using namespace norvelle;
using namespace norvelle::testing;
using Json = nlohmann::ordered_json;

namespace {

// Sent as the login passwordHash and compared byte for byte in the body, and returned as
// adminPasswordHash from the record.
const QString kHash = passwordHashOf(QStringLiteral("secret"));

// Without passwordHash the parsed beneficiary's adminPasswordHash must be empty rather than an
// error.
Json record(bool withPasswordHash = true)
{
    Json admin = {{"id", "e1"}, {"name", "مدير"}, {"phone", "0911"}};
    if (withPasswordHash)
        admin["passwordHash"] = kHash.toStdString();
    return {{"id", "t1"}, {"companyName", "شركة"}, {"updatedAt", "2026-04-01T10:00:00.000"}, {"admin", admin}};
}

CannedReply raw(int status, QByteArray body)
{
    // The body is sent verbatim, not serialised, with no extra headers and no stalled body.
    return CannedReply{status, std::move(body), {}, {}, false};
}

// Answered only once the client has given up and sent its next request.
CannedReply answeredTooLate(int status, QByteArray body)
{
    CannedReply reply = raw(status, std::move(body));
    reply.answerWhenTheNextRequestComes = true;
    return reply;
}

class BeneficiaryApiTest : public CloudTest {
protected:
    // Each call builds a new client with the given timeouts and sends one login, which the next
    // reply queued for Login answers.
    RemoteLoginResult login(ApiTimeouts timeouts = kTestTimeouts)
    {
        auto client = api(timeouts);
        return await(client.login(QStringLiteral("0911"), kHash, QStringLiteral("dev-1"), QStringLiteral("cashier-1")));
    }
};

} // namespace

TEST(BeneficiaryApiFromPrefs, ChoosesTheServerOrNone)
{
    auto network = std::make_shared<QNetworkAccessManager>();
    const struct {
        const char* name;
        std::optional<bool> enabled;
        std::optional<QString> url;
        std::optional<QString> expected;
    } cases[] = {
        {"switched off despite an address", false, u"http://127.0.0.1:1"_qs, std::nullopt},
        {"absent switch counts as on", std::nullopt, u"http://127.0.0.1:1"_qs, u"http://127.0.0.1:1"_qs},
        {"absent address takes the default", true, std::nullopt, BeneficiaryApi::defaultServerUrl()},
        {"blank address", std::nullopt, u"   "_qs, std::nullopt},
        {"trimmed, one trailing slash dropped", std::nullopt, u"  http://h:1/base/ "_qs, u"http://h:1/base"_qs},
        {"only one trailing slash dropped", std::nullopt, u"http://h:1//"_qs, u"http://h:1/"_qs},
    };
    for (const auto& c : cases) {
        auto preferences = PreferencesStore::inMemory();
        if (c.enabled)
            preferences->setBool(u"server_enabled"_qs, *c.enabled);
        if (c.url)
            preferences->setString(u"server_url"_qs, *c.url);
        const auto client = BeneficiaryApi::fromPrefs(*preferences, network);
        ASSERT_EQ(client.has_value(), c.expected.has_value()) << c.name;
        if (client) {
            EXPECT_EQ(client->baseUrl(), *c.expected) << c.name;
        }
    }
    // .invalid is a reserved top-level name that never resolves in DNS.
    EXPECT_TRUE(BeneficiaryApi::defaultServerUrl().endsWith(u".invalid"_qs));
}

TEST_F(BeneficiaryApiTest, LoginSendsItsBodyByteForByte)
{
    auto client = api();
    // The phone is trimmed. The device name's Arabic text and slash go out as raw UTF-8,
    // unescaped, and the keys keep the order phone, passwordHash, deviceId, deviceName.
    await(client.login(u" 0911 "_qs, kHash, u"dev-1"_qs, u"كاشير/1"_qs));

    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/auth/login");
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(request.header("Authorization").isEmpty());
    const QByteArray expected = R"({"phone":"0911","passwordHash":")" + kHash.toLatin1()
        + R"(","deviceId":"dev-1","deviceName":"كاشير/1"})";
    EXPECT_EQ(request.body, expected);
}

TEST_F(BeneficiaryApiTest, LoginReadsEachExpectedStatus)
{
    Json okWithToken = {{"beneficiary", record(true)}, {"syncToken", "tok"}};
    Json okWithoutHash = {{"beneficiary", record(false)}};
    // Replies are used in queue order, one per login below. Status 200 reads as ok, 410 as
    // deleted, 429 as locked and 401 as invalid.
    server.enqueue(CloudEndpoint::Login, CannedReply::json(200, okWithToken));
    server.enqueue(CloudEndpoint::Login, CannedReply::json(200, okWithoutHash));
    server.enqueue(CloudEndpoint::Login, CannedReply::json(410, {{"beneficiaryId", "t9"}}));
    // retryAfterSeconds 90.7 reads as 90, truncated, not rounded.
    server.enqueue(CloudEndpoint::Login, CannedReply::json(429, {{"error", "مقفل"}, {"retryAfterSeconds", 90.7}}));
    // A 429 with an empty body is still locked, just without error or retry time.
    server.enqueue(CloudEndpoint::Login, raw(429, ""));
    server.enqueue(CloudEndpoint::Login, raw(401, ""));

    const auto ok = login();
    EXPECT_EQ(ok.status, RemoteLoginStatus::ok);
    EXPECT_EQ(ok.beneficiary->adminPasswordHash, kHash);
    EXPECT_EQ(ok.syncToken, u"tok"_qs);

    const auto noHash = login();
    EXPECT_EQ(noHash.status, RemoteLoginStatus::ok);
    EXPECT_FALSE(noHash.beneficiary->adminPasswordHash.has_value());
    EXPECT_FALSE(noHash.syncToken.has_value());

    const auto deleted = login();
    EXPECT_EQ(deleted.status, RemoteLoginStatus::deleted);
    EXPECT_EQ(deleted.beneficiaryId, u"t9"_qs);

    const auto locked = login();
    EXPECT_EQ(locked.status, RemoteLoginStatus::locked);
    EXPECT_EQ(locked.error, u"مقفل"_qs);
    EXPECT_EQ(locked.retryAfterSeconds, 90);

    const auto lockedBare = login();
    EXPECT_EQ(lockedBare.status, RemoteLoginStatus::locked);
    EXPECT_FALSE(lockedBare.error.has_value());
    EXPECT_FALSE(lockedBare.retryAfterSeconds.has_value());

    const auto invalid = login();
    EXPECT_EQ(invalid.status, RemoteLoginStatus::invalid);
    EXPECT_FALSE(invalid.beneficiary.has_value());
}

TEST_F(BeneficiaryApiTest, UnexpectedStatusesAreApiExceptions)
{
    // For any other status, a string error field becomes the message, and anything else gives the
    // generic message with the status number. A 302 is not followed; the loop after the cases
    // checks every recorded path.
    const struct {
        const char* name;
        CannedReply reply;
        int status;
        QString error;
    } cases[] = {
        {"empty body", raw(500, ""), 500, u"خطأ من الخادم (500)"_qs},
        {"the server's error text", CannedReply::json(403, {{"error", "ممنوع"}}), 403, u"ممنوع"_qs},
        {"an error that is no text", CannedReply::json(404, {{"error", 7}}), 404, u"خطأ من الخادم (404)"_qs},
        {"a redirect is not followed",
         CannedReply{302, "{}", {{"Location", "/api/elsewhere"}}, {}, false}, 302, u"خطأ من الخادم (302)"_qs},
    };
    for (const auto& c : cases) {
        server.enqueue(CloudEndpoint::Login, c.reply);
        try {
            login();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode(), c.status) << c.name;
            EXPECT_EQ(e.error(), c.error) << c.name;
            EXPECT_EQ(e.toString(), QStringLiteral("ApiException(%1): %2").arg(c.status).arg(c.error)) << c.name;
        }
    }
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path, "/api/auth/login") << "the redirect was followed";
}

TEST_F(BeneficiaryApiTest, UnusableRepliesAreApiUnavailable)
{
    // The wrapper adds 8 bytes, so this body is 8 bytes over kMaxReplyBytes.
    const QByteArray tooBig = "{\"x\":\"" + QByteArray(BeneficiaryApi::kMaxReplyBytes, 'a') + "\"}";
    // A 500 with an array body gives the unreadable message, not ApiException, so the body must be
    // a readable JSON object before the status is judged. Invalid UTF-8, too deep a nesting and
    // too large a body are also unreadable.
    const struct {
        const char* name;
        CannedReply reply;
        QString message;
    } cases[] = {
        {"a JSON array", raw(200, "[]"), ApiUnavailable::unreadableMessage()},
        {"a JSON array with an error status", raw(500, "[]"), ApiUnavailable::unreadableMessage()},
        {"not JSON", raw(200, "<html>"), ApiUnavailable::unreadableMessage()},
        {"not UTF-8", raw(200, "{\"error\":\"\xff\"}"), ApiUnavailable::unreadableMessage()},
        {"nested too deep", raw(200, "{\"beneficiary\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"),
         ApiUnavailable::unreadableMessage()},
        {"too large", raw(200, tooBig), ApiUnavailable::unreadableMessage()},
        {"headers too late", answeredTooLate(200, "{}"), ApiUnavailable::timeoutMessage()},
        {"body stalls", CannedReply{200, R"({"beneficiary":{}})", {}, {}, true}, ApiUnavailable::timeoutMessage()},
    };
    for (const auto& c : cases) {
        server.enqueue(CloudEndpoint::Login, c.reply);
        try {
            // Only the two timeout cases use kShortTimeouts, so they end quickly.
            login(c.reply.answerWhenTheNextRequestComes || c.reply.stallBody ? kShortTimeouts : kTestTimeouts);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ApiUnavailable& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
            EXPECT_EQ(e.toString(), u"ApiUnavailable: "_qs + c.message) << c.name;
        }
    }
}

TEST_F(BeneficiaryApiTest, AnAnswerAfterTheTimeOutNeverAnswersTheNextRequest)
{
    // The late answer reaches its connection just as the next request is
    // being answered: a client that kept the connection of a request it gave
    // up on would read it as the answer to the next one.
    server.enqueue(CloudEndpoint::Login, answeredTooLate(410, R"({"beneficiaryId":"late"})"));
    EXPECT_THROW(login(kShortTimeouts), ApiUnavailable);
    server.enqueue(CloudEndpoint::Login, CannedReply::json(410, {{"beneficiaryId", "next"}}));
    // The second login must get its own reply, and the server saw exactly two requests.
    EXPECT_EQ(login().beneficiaryId, u"next"_qs);
    ASSERT_EQ(server.requests().size(), 2u);
}

TEST_F(BeneficiaryApiTest, AClosedPortGivesTheSystemsMessage)
{
    // listen picks a free local port and close frees it again, so the client meets a closed port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    BeneficiaryApi client(QStringLiteral("http://127.0.0.1:%1").arg(port), network, kTestTimeouts);
    try {
        await(client.fetch(u"t1"_qs));
        ADD_FAILURE() << "no exception";
    } catch (const ApiUnavailable& e) {
        // The message comes from the system, so only its distinctness from the two fixed messages
        // is checked.
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_NE(e.message(), ApiUnavailable::timeoutMessage());
        EXPECT_NE(e.message(), ApiUnavailable::unreadableMessage());
    }
}

TEST_F(BeneficiaryApiTest, FetchEncodesTheIdAsOneSegmentAndSendsSince)
{
    // The id is percent-encoded as one path segment, with the slash as %2F. since is encoded as a
    // query value, including +, &, = and the UTF-8 bytes of é. An empty since still sends since=,
    // while std::nullopt sends no query.
    const struct {
        const char* name;
        QString id;
        std::optional<QString> since;
        QByteArray path;
        QByteArray query;
    } cases[] = {
        {"plain id, no since", u"t1"_qs, std::nullopt, "/api/beneficiaries/t1", ""},
        {"slash and blank stay in the segment", u"a/b c"_qs, std::nullopt, "/api/beneficiaries/a%2Fb%20c", ""},
        {"dots inside an id are plain", u"a..b"_qs, std::nullopt, "/api/beneficiaries/a..b", ""},
        {"empty since is still sent", u"t1"_qs, u""_qs, "/api/beneficiaries/t1", "since="},
        {"since is percent-encoded", u"t1"_qs, u"a+b&c=d é"_qs, "/api/beneficiaries/t1",
         "since=a%2Bb%26c%3Dd%20%C3%A9"},
    };
    for (const auto& c : cases) {
        auto client = api();
        // Nothing is queued for Fetch, and the server's reply reads as notFound.
        EXPECT_EQ(await(client.fetch(c.id, c.since)).status, RemoteFetchStatus::notFound) << c.name;
        const RecordedRequest& request = server.requests().back();
        EXPECT_EQ(request.method, "GET") << c.name;
        EXPECT_EQ(request.path, c.path) << c.name;
        EXPECT_EQ(request.query, c.query) << c.name;
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8") << c.name;
        EXPECT_TRUE(request.body.isEmpty()) << c.name;
    }
}

TEST_F(BeneficiaryApiTest, FetchRefusesIdsThatAreNoSegment)
{
    auto client = api();
    // Empty, . and .. cannot stand as a single path segment, since URL resolution treats the dots
    // as navigation. They throw before any request is sent.
    for (const QString& id : {u""_qs, u"."_qs, u".."_qs})
        EXPECT_THROW(await(client.fetch(id)), std::invalid_argument) << id.toStdString();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BeneficiaryApiTest, FetchReadsEachStatus)
{
    // Status 200 with changed false is unchanged; changed true or absent is changed and needs the
    // record. Status 410 is deleted and 404 is notFound.
    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, {{"changed", false}}));
    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, {{"changed", true}, {"beneficiary", record()}}));
    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, {{"beneficiary", record()}}));
    server.enqueue(CloudEndpoint::Fetch, raw(410, ""));
    server.enqueue(CloudEndpoint::Fetch, raw(404, ""));
    auto client = api();

    const auto unchanged = await(client.fetch(u"t1"_qs, u"x"_qs));
    EXPECT_EQ(unchanged.status, RemoteFetchStatus::unchanged);
    EXPECT_FALSE(unchanged.beneficiary.has_value());
    const auto changed = await(client.fetch(u"t1"_qs));
    EXPECT_EQ(changed.status, RemoteFetchStatus::changed);
    EXPECT_EQ(changed.beneficiary->id, u"t1"_qs);
    EXPECT_EQ(await(client.fetch(u"t1"_qs)).status, RemoteFetchStatus::changed); // "changed" absent
    EXPECT_EQ(await(client.fetch(u"t1"_qs)).status, RemoteFetchStatus::deleted);
    EXPECT_EQ(await(client.fetch(u"t1"_qs)).status, RemoteFetchStatus::notFound);

    // A record that should be there and is not is a format error, not a cloud failure.
    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, {{"changed", true}}));
    server.enqueue(CloudEndpoint::Fetch, CannedReply::json(200, Json::object()));
    EXPECT_THROW(await(client.fetch(u"t1"_qs)), ApiFormatError);
    EXPECT_THROW(await(client.fetch(u"t1"_qs)), ApiFormatError);

    server.enqueue(CloudEndpoint::Fetch, raw(500, ""));
    EXPECT_THROW(await(client.fetch(u"t1"_qs)), ApiException);
}

TEST_F(BeneficiaryApiTest, PushSendsTheTokenAndReadsTheVerdicts)
{
    // An empty object reads as no verdicts at all.
    server.enqueue(CloudEndpoint::Push, CannedReply::json(200, Json::object()));
    // Accepted ids may be numbers and become text. A null duplicates reads as empty, and an empty
    // rejected object gives eventId null and an empty reason.
    server.enqueue(CloudEndpoint::Push,
                   CannedReply::json(200, {{"accepted", {"a", 12}},
                                           {"duplicates", nullptr},
                                           {"rejected", {{{"eventId", "b"}, {"reason", "bad"}}, Json::object()}}}));
    auto client = api();
    std::vector<Json> events = {{{"entityType", "sale_event"}, {"payload", {{"eventId", "a"}, {"total", 5.0}}}}};

    const SyncPushResult empty = await(client.pushEvents(u"tok"_qs, events));
    EXPECT_TRUE(empty.accepted.isEmpty());
    EXPECT_TRUE(empty.duplicates.isEmpty());
    EXPECT_TRUE(empty.rejected.empty());
    const RecordedRequest& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/sync/events");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    // Events are wrapped in an events array, and numbers keep their written form 5.0.
    EXPECT_EQ(request.body, R"({"events":[{"entityType":"sale_event","payload":{"eventId":"a","total":5.0}}]})");

    const SyncPushResult mixed = await(client.pushEvents(u"tok"_qs, events));
    EXPECT_EQ(mixed.accepted, (QStringList{u"a"_qs, u"12"_qs}));
    EXPECT_TRUE(mixed.duplicates.isEmpty());
    EXPECT_EQ(mixed.rejected, (std::vector<RejectedEvent>{{u"b"_qs, u"bad"_qs}, {u"null"_qs, u""_qs}}));

    const struct {
        const char* name;
        Json reply;
    } malformed[] = {
        {"a rejected entry that is no object", {{"rejected", {"b"}}}},
        {"accepted that is no array", {{"accepted", "a"}}},
    };
    for (const auto& c : malformed) {
        server.enqueue(CloudEndpoint::Push, CannedReply::json(200, c.reply));
        EXPECT_THROW(await(client.pushEvents(u"tok"_qs, events)), ApiFormatError) << c.name;
    }
    server.enqueue(CloudEndpoint::Push, raw(401, ""));
    EXPECT_THROW(await(client.pushEvents(u"tok"_qs, events)), ApiException);
}

TEST_F(BeneficiaryApiTest, AChunkedBodyIsReadUpToTheLimit)
{
    // A JSON object of exactly `size` bytes.
    auto objectOf = [](qint64 size) { return "{\"x\":\"" + QByteArray(size - 8, 'a') + "\"}"; };
    const qint64 cap = BeneficiaryApi::kMaxReplyBytes;
    const struct {
        int status;
        qint64 size;
        bool readable;
    } cases[] = {
        {200, cap, true}, {200, cap + 1, false},
        // Qt hands a 401's body over only as far as the reply's read buffer goes.
        {401, 256 * 1024, true}, {401, cap + 1, false},
    };
    // The reply does not depend on the events, so an empty list is enough.
    std::vector<Json> events;
    for (const auto& c : cases) {
        ChunkedReplySender sender({c.status, objectOf(c.size)});
        BeneficiaryApi client(sender.baseUrl(), network, kTestTimeouts);
        const std::string name = std::to_string(c.status) + " with " + std::to_string(c.size) + " bytes";
        try {
            await(client.pushEvents(u"tok"_qs, events));
            // A readable 200 returns normally, and a readable 401 throws ApiException with its
            // status.
            EXPECT_TRUE(c.readable && c.status == 200) << name;
        } catch (const ApiException& e) {
            EXPECT_TRUE(c.readable && c.status == e.statusCode()) << name;
        } catch (const ApiUnavailable& e) {
            EXPECT_FALSE(c.readable) << name << ": " << e.message().toStdString();
            EXPECT_EQ(e.message(), ApiUnavailable::unreadableMessage()) << name;
        }
    }
}

TEST_F(BeneficiaryApiTest, AnEndlessBodyIsCutOffAtTheLimitEvenWhileTheEventLoopIsBusy)
{
    // 256 MiB offered, sixty-four times the limit.
    ChunkedReplySender sender({200, QByteArray(ChunkedReplySender::kChunkBytes, ' '), 4096});
    BeneficiaryApi client(sender.baseUrl(), network, kTestTimeouts);
    // The request is started but not awaited, so the reply is received while this thread sleeps.
    auto request = client.pushEvents(u"tok"_qs, {});
    ASSERT_TRUE(waitUntil([&] { return sender.bytesSent() > 0; }));
    // The network thread must not read on while this thread is busy elsewhere.
    QThread::msleep(1000);
    try {
        await(std::move(request));
        ADD_FAILURE() << "no exception";
    } catch (const ApiUnavailable& e) {
        EXPECT_EQ(e.message(), ApiUnavailable::unreadableMessage());
    }
    ASSERT_TRUE(waitUntil([&] { return sender.isDone(); }));
    // What this thread took, what the network thread may hold, and room for
    // what the system buffers for the connection.
    EXPECT_LT(sender.bytesSent(), BeneficiaryApi::kMaxReplyBytes + 12 * 1024 * 1024);
}
