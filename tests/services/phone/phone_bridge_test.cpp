// The bridge over real sockets on loopback: what a phone sends, what it gets
// back, and what the bridge publishes.

#include "platform/preferences_store.h"
#include "services/phone/socket_bridge_service.h"
#include "support/async.h"
#include "support/phone_client.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::notificationLine;
using norvelle::testing::PhoneClient;
using norvelle::testing::subscribeLine;
using norvelle::testing::waitUntil;

namespace {

using json = nlohmann::ordered_json;

// The Bridge helper stores this under "link_access_token"; subscribe and notification lines must
// carry exactly this value.
const QString kToken = u"0123456789abcdef0123456789abcdef"_qs;

// Long enough for a line that was going to be handled to have been.
constexpr int kQuietMs = 300;

// preferences is declared before bridge, so it already exists when the constructor body stores the
// token and hands the store over. The token is set before usePreferences and ensureSession, and
// the tests assume the bridge is listening once construction ends.
struct Bridge {
    explicit Bridge(BridgeOptions options = testOptions())
        : bridge(std::make_shared<SystemClock>(), std::move(options))
    {
        preferences->setString(u"link_access_token"_qs, kToken);
        bridge.usePreferences(preferences);
        session = await(bridge.ensureSession(u"Norvelle-Pos-till"_qs));
    }

    // Port 0 lets the operating system pick a free port, so runs do not collide. The fixed LAN
    // address makes hostIp and the QR payload predictable.
    static BridgeOptions testOptions()
    {
        BridgeOptions options;
        options.ports = {0};
        options.lanAddress = [] { return u"192.168.1.20"_qs; };
        return options;
    }

    // A phone that subscribed and got its acknowledgement.
    std::unique_ptr<PhoneClient> subscribedPhone(const QString& from = u"127.0.0.1"_qs)
    {
        // The second argument gives each phone its own loopback address; the tests use it to tell
        // subscribers apart by address. Reading the acknowledgement before returning ensures the
        // subscription is in place.
        auto phone = std::make_unique<PhoneClient>(bridge.port(), from);
        phone->sendJson(subscribeLine(session, kToken));
        EXPECT_TRUE(phone->readLine().has_value()) << "acknowledged";
        return phone;
    }

    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    SocketBridgeService bridge;
    QString session;
};

// Builds the exact bytes the bridge is expected to send: compact JSON with type, sessionId and
// status in that order, then a newline. ack(s, "received") answers a notification.
QByteArray ack(const QString& session, const char* status)
{
    return "{\"type\":\"ack\",\"sessionId\":\"" + session.toUtf8() + "\",\"status\":\"" + status + "\"}\n";
}

} // namespace

// A wrong session id and then a wrong token both get no reply, publish nothing and leave the
// socket open. Only the right pair is acknowledged with "connected" and publishes a
// connection_established event.
TEST(PhoneBridgeSockets, APhoneSubscribesWithTheSessionIdAndNotWithAnother)
{
    Bridge b;
    ASSERT_TRUE(b.bridge.isListening());
    QSignalSpy events(&b.bridge, &SocketBridgeService::incomingEventChanged);

    PhoneClient stranger(b.bridge.port());
    // A well-formed session id that is not this bridge's.
    stranger.sendJson(subscribeLine(u"session-1-1000"_qs, kToken));
    stranger.sendJson(subscribeLine(b.session, u"wrong-token"_qs));
    EXPECT_EQ(stranger.readLine(kQuietMs), std::nullopt);
    EXPECT_EQ(events.count(), 0);
    EXPECT_EQ(stranger.socket.state(), QAbstractSocket::ConnectedState) << "a wrong line does not close";

    PhoneClient phone(b.bridge.port());
    phone.sendJson(subscribeLine(b.session, kToken));
    EXPECT_EQ(phone.readLine(), ack(b.session, "connected"));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(b.bridge.incomingEvent(),
              (BridgeEvent{b.session, json{{"event", "connection_established"},
                                           {"status", "connected"},
                                           {"sessionId", b.session.toStdString()}}}));
}

TEST(PhoneBridgeSockets, ANotificationSplitOverThreeWritesArrivesWhole)
{
    Bridge b;
    QSignalSpy events(&b.bridge, &SocketBridgeService::incomingEventChanged);
    const json payload = json::parse(R"({"notification":{"title":"تحويل وارد","body":"١٥٠٠٠ ج"},"n":1})");
    const QByteArray line = QByteArray::fromStdString(notificationLine(b.session, kToken, payload).dump()) + '\n';

    PhoneClient phone(b.bridge.port());
    // Cut inside the two bytes of an Arabic letter too.
    const qsizetype cut = line.indexOf("\xd8") + 1;
    // Three pieces: the first 10 bytes, then up to just after the first 0xd8 lead byte, then the
    // rest. The 50 ms waits make each piece arrive as its own read, so the bridge must buffer
    // bytes across reads. It must not decode each read on its own.
    for (const QByteArray& piece : {line.left(10), line.mid(10, cut - 10), line.mid(cut)}) {
        phone.send(piece);
        QTest::qWait(50);
    }
    // Only one acknowledgement comes, after the last piece completes the line.
    EXPECT_EQ(phone.readLine(), ack(b.session, "received"));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(b.bridge.incomingEvent(), (BridgeEvent{b.session, payload}));
}

TEST(PhoneBridgeSockets, LinesOfOneReadAndABodyWithoutLineEndAreEachHandled)
{
    Bridge b;
    QSignalSpy events(&b.bridge, &SocketBridgeService::incomingEventChanged);
    PhoneClient phone(b.bridge.port());
    // Two lines in one write, then an HTTP POST whose body has no line end.
    phone.send(QByteArray::fromStdString(notificationLine(b.session, kToken, json{{"n", 1}}).dump()) + "\n" +
               QByteArray::fromStdString(notificationLine(b.session, kToken, json::array({1})).dump()) + "\n");
    const QByteArray body = QByteArray::fromStdString(notificationLine(b.session, kToken, json{{"n", 3}}).dump());
    // The HTTP header lines are not notifications, and the body ends the write with no newline,
    // yet it is still handled as the third message.
    phone.send("POST /notify HTTP/1.1\r\nHost: 192.168.1.20\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body);

    // Three acknowledgements: two for the lines of the first write and one for the HTTP body.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(phone.readLine(), ack(b.session, "received")) << i;
    // The list payload is acknowledged but publishes nothing.
    ASSERT_EQ(events.count(), 2);
    // The two published events are the payloads {"n":1} and {"n":3}; the [1] payload between them
    // never appears.
    EXPECT_EQ(events.at(0).at(0).value<BridgeEvent>().payload, (json{{"n", 1}}));
    EXPECT_EQ(events.at(1).at(0).value<BridgeEvent>().payload, (json{{"n", 3}}));
}

TEST(PhoneBridgeSockets, ABroadcastReachesEverySubscriberAndOnlyTheClosingSocketLeaves)
{
    Bridge b;
    // The three phones use different addresses, because a subscription from an address already
    // subscribed replaces the older one.
    auto first = b.subscribedPhone(u"127.0.0.2"_qs);
    auto other = b.subscribedPhone(u"127.0.0.3"_qs);
    PhoneClient silent(b.bridge.port(), u"127.0.0.4"_qs); // connected, never subscribed

    await(b.bridge.broadcastEvent(json{{"type", "notification_read_request"}, {"sessionId", "s"}}));
    const QByteArray line = R"({"type":"notification_read_request","sessionId":"s"})"
                            "\n";
    EXPECT_EQ(first->readLine(), line);
    EXPECT_EQ(other->readLine(), line);
    // An unsubscribed connection receives no broadcast; the quiet wait gives it time to arrive if
    // it were sent.
    EXPECT_EQ(silent.readLine(kQuietMs), std::nullopt);

    // A second phone of the first one's address replaces it; the replaced
    // one's end does not take its successor's subscription with it.
    auto successor = b.subscribedPhone(u"127.0.0.2"_qs);
    first->socket.disconnectFromHost();
    ASSERT_TRUE(first->waitClosed());
    QTest::qWait(100); // the bridge has seen the end
    await(b.bridge.broadcastEvent(json{{"n", 2}}));
    EXPECT_EQ(successor->readLine(), "{\"n\":2}\n");
    EXPECT_EQ(other->readLine(), "{\"n\":2}\n");

    // An abrupt abort rather than an orderly close; the bridge still drops that subscriber, and
    // the remaining one keeps receiving.
    successor->socket.abort();
    QTest::qWait(100);
    await(b.bridge.broadcastEvent(json{{"n", 3}}));
    EXPECT_EQ(other->readLine(), "{\"n\":3}\n");
}

TEST(PhoneBridgeSockets, GarbageIsIgnoredAndAnOversizeLineClosesOnlyItsConnection)
{
    // Nothing the bridge logs may carry the token.
    static QStringList logged;
    // The log sink must be a plain function pointer, so the lambda cannot capture anything and
    // writes to a static list instead. The list is cleared in case the test runs more than once.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; });

    {
        Bridge b;
        auto listener = b.subscribedPhone(u"127.0.0.2"_qs);

        PhoneClient garbage(b.bridge.port(), u"127.0.0.3"_qs);
        // Non-JSON text, invalid UTF-8 bytes and a NUL byte, then a list. Last comes an object
        // broken across two lines, so that neither half parses.
        QByteArray junk("not json\n\xff\xfe");
        junk += QByteArray("\0\x01\n", 3);
        junk += "[1,2]\n{\"type\":\"subscribe\"\n}\n";
        garbage.send(junk);
        // None of those lines draws a reply, and the connection is still open for the subscribe
        // that follows.
        EXPECT_EQ(garbage.readLine(kQuietMs), std::nullopt);
        garbage.sendJson(subscribeLine(b.session, kToken));
        EXPECT_EQ(garbage.readLine(), ack(b.session, "connected")) << "still served after garbage";

        PhoneClient oversize(b.bridge.port(), u"127.0.0.4"_qs);
        oversize.sendJson(subscribeLine(b.session, kToken));
        ASSERT_TRUE(oversize.readLine().has_value());
        const QByteArray chunk(64 * 1024, 'x');
        // Seventeen 64 KiB chunks make 1088 KiB in all. The loop stops as soon as the bridge has
        // closed the socket, so sends never go to a dead connection.
        for (int i = 0; i <= 16 && oversize.socket.state() == QAbstractSocket::ConnectedState; ++i)
            oversize.send(chunk); // 1 MiB and a bit, no line end
        EXPECT_TRUE(oversize.waitClosed());

        PhoneClient newcomer(b.bridge.port());
        // This connection never subscribed, yet a notification with the right session and token is
        // acknowledged.
        newcomer.sendJson(notificationLine(b.session, kToken, json{{"n", 1}}));
        EXPECT_EQ(newcomer.readLine(), ack(b.session, "received")) << "the bridge is still up";
        await(b.bridge.broadcastEvent(json{{"n", 2}}));
        EXPECT_EQ(listener->readLine(), "{\"n\":2}\n");
        // The connection that sent garbage and then subscribed receives broadcasts like any other
        // subscriber.
        EXPECT_EQ(garbage.readLine(), "{\"n\":2}\n");
    }
    qInstallMessageHandler(previous);
    // Every captured message is checked, including those from the bridge's shutdown.
    for (const QString& message : logged)
        EXPECT_FALSE(message.contains(kToken)) << message.toStdString();
}

TEST(PhoneBridgeSockets, ADeeplyNestedLineIsIgnoredAndTheConnectionStays)
{
    Bridge b;
    QSignalSpy published(&b.bridge, &SocketBridgeService::incomingEventChanged);
    PhoneClient phone(b.bridge.port());
    // 100000 opening brackets, then as many closing ones.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string session = b.session.toStdString();
    const std::string token = kToken.toStdString();
    // Deep nesting is placed in the token, in the session id, inside a payload member and as a
    // whole payload. The last line has no line end, as an HTTP body would arrive.
    const std::string lines[] = {
        R"({"type":"subscribe","sessionId":")" + session + R"(","token":)" + deep + "}\n",
        R"({"type":"subscribe","sessionId":)" + deep + R"(,"token":")" + token + "\"}\n",
        R"({"type":"notification","sessionId":")" + session + R"(","token":")" + token + R"(","payload":{"a":)" + deep
            + "}}\n",
        // Without a line end, as an HTTP body comes.
        R"({"type":"notification","sessionId":")" + session + R"(","token":")" + token + R"(","payload":)" + deep
            + "}",
    };
    for (const std::string& line : lines) {
        phone.send(QByteArray::fromStdString(line));
        EXPECT_EQ(phone.readLine(kQuietMs), std::nullopt) << line.substr(0, 60);
        phone.send("\n"); // ends the last one, which the bridge dropped whole
    }
    // None of the four lines published an event.
    EXPECT_EQ(published.count(), 0);
    phone.sendJson(subscribeLine(b.session, kToken));
    EXPECT_EQ(phone.readLine(), ack(b.session, "connected")) << "the same connection is still served";
}

TEST(PhoneBridgeSockets, PastTheCapTheLongestWaitingConnectionGivesWay)
{
    Bridge b;
    auto first = b.subscribedPhone(u"127.0.0.2"_qs);
    std::vector<std::unique_ptr<PhoneClient>> idle;
    // Forty connections from one address that never subscribe, opened between the two subscribed
    // phones.
    for (int i = 0; i < 40; ++i)
        idle.push_back(std::make_unique<PhoneClient>(b.bridge.port(), u"127.0.0.3"_qs));
    auto last = b.subscribedPhone(u"127.0.0.4"_qs);
    QTest::qWait(kQuietMs);
    int closed = 0;
    for (const auto& phone : idle)
        closed += phone->socket.state() == QAbstractSocket::UnconnectedState ? 1 : 0;
    EXPECT_GE(closed, 10); // 42 connections, 32 held
    // The oldest idle connection was closed and the newest kept, so the order of arrival decides
    // who gives way.
    EXPECT_EQ(idle.front()->socket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(idle.back()->socket.state(), QAbstractSocket::ConnectedState);
    // The phones that subscribed are not the ones let go.
    await(b.bridge.broadcastEvent(json{{"n", 1}}));
    EXPECT_EQ(first->readLine(), "{\"n\":1}\n");
    EXPECT_EQ(last->readLine(), "{\"n\":1}\n");
}

TEST(PhoneBridgeSockets, AConnectionWithoutASubscriptionInTimeIsClosed)
{
    BridgeOptions options = Bridge::testOptions();
    // Shortens the time a connection has to subscribe to 300 ms.
    options.limits.subscribeWithin = std::chrono::milliseconds(300);
    Bridge b(options);
    PhoneClient idle(b.bridge.port(), u"127.0.0.2"_qs);
    PhoneClient wrong(b.bridge.port(), u"127.0.0.3"_qs);
    // A subscribe with a wrong token leaves the connection unsubscribed, so it is closed like one
    // that sent nothing.
    wrong.sendJson(subscribeLine(b.session, u"guess"_qs));
    auto phone = b.subscribedPhone(u"127.0.0.4"_qs);

    EXPECT_TRUE(idle.waitClosed());
    EXPECT_TRUE(wrong.waitClosed());
    // Waits past the limit again to show that the subscribed phone is not closed by the same
    // timer.
    QTest::qWait(300);
    EXPECT_EQ(phone->socket.state(), QAbstractSocket::ConnectedState);
    await(b.bridge.broadcastEvent(json{{"n", 1}}));
    EXPECT_EQ(phone->readLine(), "{\"n\":1}\n");
}

TEST(PhoneBridgeSockets, TakesTheNextPortWhenOneIsTakenAndStaysOffWhenAllAre)
{
    QTcpServer other;
    // Occupies a port so the bridge's first choice is taken.
    ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
    const quint16 taken = other.serverPort();

    BridgeOptions options = Bridge::testOptions();
    // The taken port fails, so the bridge moves on to 0 and gets a free port from the system.
    options.ports = {taken, 0};
    Bridge next(options);
    ASSERT_TRUE(next.bridge.isListening());
    EXPECT_NE(next.bridge.port(), taken);
    const json qr = next.bridge.buildQrPayload();
    // The QR payload carries the port actually bound, not the first one listed.
    EXPECT_EQ(qr["port"], next.bridge.port());
    const std::string url = "http://192.168.1.20:" + std::to_string(next.bridge.port());
    EXPECT_EQ(qr, (json{{"type", "cashier_session"},
                        {"mode", "socket"},
                        {"sessionId", next.session.toStdString()},
                        {"host", "192.168.1.20"},
                        {"port", next.bridge.port()},
                        {"serverUrl", url},
                        {"wifiHost", "192.168.1.20"},
                        {"wifiPort", next.bridge.port()},
                        {"token", kToken.toStdString()},
                        {"deviceName", "Norvelle-Pos-till"}}));

    // With the only listed port taken, the bridge stays off, and port() still reports the port it
    // tried.
    options.ports = {taken};
    Bridge off(options);
    EXPECT_FALSE(off.bridge.isListening());
    EXPECT_EQ(off.bridge.port(), taken);
    other.close();
    // The port is free now, but a later session call does not try to start listening again.
    await(off.bridge.ensureSession(QString()));
    EXPECT_FALSE(off.bridge.isListening()) << "no second start in the same run";
}

TEST(PhoneBridgeSockets, ALaterSessionCallTakesTheNewAddressAndKeepsSessionAndPort)
{
    QString address = u"127.0.0.1"_qs;
    BridgeOptions options = Bridge::testOptions();
    // Captured by reference, so every ensureSession call reads the address as it is at that
    // moment.
    options.lanAddress = [&address] { return address; };
    Bridge b(options);
    const quint16 port = b.bridge.port();
    EXPECT_EQ(b.bridge.hostIp(), u"127.0.0.1");

    address = u"10.0.0.7"_qs; // joined a network
    // The second call returns the existing session, takes the new address, keeps the bound port,
    // and the port still accepts connections.
    EXPECT_EQ(await(b.bridge.ensureSession(QString())), b.session);
    EXPECT_EQ(b.bridge.hostIp(), u"10.0.0.7");
    EXPECT_EQ(b.bridge.port(), port);
    PhoneClient phone(port);
    EXPECT_TRUE(phone.connected);
}
