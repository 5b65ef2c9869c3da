/*
 * Tests SocketBridgeService without sockets. It covers the session id made from a FakeClock, the
 * process-wide instance, the change signal of publishIncoming, and delivery by broadcastEvent.
 * Subscribers are registered directly with addSubscriber as callbacks that take the serialized
 * line and return a bool. Received lines are collected per subscriber name, so the tests can see
 * which callbacks a broadcast reached.
 */
#include "services/phone/socket_bridge_service.h"
#include "support/async.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>

using namespace norvelle;
using norvelle::testing::await;

namespace {

using json = nlohmann::ordered_json;

// 2026-01-01 00:00:00.123007 UTC: milliseconds ...123, microseconds 7 below them.
constexpr qint64 kStartMicros = 1767225600123007;

// clock is declared before bridge, so it exists when the bridge is built from it.
struct ClockedBridge {
    std::shared_ptr<FakeClock> clock =
        std::make_shared<FakeClock>(LocalTimestamp::fromMicrosSinceEpoch(kStartMicros));
    SocketBridgeService bridge{clock};
};

} // namespace

// Every call returns the same object. It is not listening until something starts it, and it
// carries its default device name.
TEST(PhoneBridge, TheProcessHasOneBridgeThatListensOnlyOnceStarted)
{
    SocketBridgeService& bridge = SocketBridgeService::instance();
    EXPECT_EQ(&bridge, &SocketBridgeService::instance());
    EXPECT_FALSE(bridge.isListening());
    EXPECT_EQ(bridge.deviceName(), u"Norvelle-Pos");
}

TEST(PhoneBridge, TheSessionIsMadeOnceAndTheLatestNonEmptyNameIsKept)
{
    ClockedBridge b;
    EXPECT_EQ(b.bridge.sessionId(), u"");

    const QString first = await(b.bridge.ensureSession(u"Norvelle-Pos-till1"_qs));
    // The number in the id is the fake clock's time in milliseconds since the epoch.
    EXPECT_EQ(first, u"session-1767225600123-1007");
    EXPECT_EQ(b.bridge.deviceName(), u"Norvelle-Pos-till1");

    // Five seconds later the id does not change. A non-empty name replaces the device name, and an
    // empty one leaves it.
    b.clock->advance(std::chrono::seconds(5));
    EXPECT_EQ(await(b.bridge.ensureSession(u"Norvelle-Pos-till2"_qs)), first);
    EXPECT_EQ(b.bridge.deviceName(), u"Norvelle-Pos-till2");
    EXPECT_EQ(await(b.bridge.ensureSession(QString())), first);
    EXPECT_EQ(b.bridge.deviceName(), u"Norvelle-Pos-till2");
    EXPECT_EQ(b.bridge.sessionId(), first);
}

TEST(PhoneBridge, EveryPublishedEventIsToldAlsoWhenEqual)
{
    ClockedBridge b;
    EXPECT_EQ(b.bridge.incomingEvent(), std::nullopt);
    QSignalSpy told(&b.bridge, &SocketBridgeService::incomingEventChanged);

    const BridgeEvent event{u"session-1"_qs, json{{"notification", {{"title", "t"}}}}};
    // The same event twice still signals twice, so every incoming line reaches listeners.
    b.bridge.publishIncoming(event);
    b.bridge.publishIncoming(event);

    ASSERT_EQ(told.count(), 2);
    EXPECT_EQ(told.at(1).at(0).value<BridgeEvent>(), event);
    EXPECT_EQ(b.bridge.incomingEvent(), event);
}

TEST(PhoneBridge, ABroadcastReachesEveryPhoneSubscribedAtThatMoment)
{
    ClockedBridge b;
    // A broadcast with no subscribers completes without error.
    await(b.bridge.broadcastEvent(json{{"type", "x"}})); // nobody to send to: nothing happens

    std::map<QString, QList<QByteArray>> received;
    auto phone = [&received](const QString& name) {
        return [&received, name](const QByteArray& line) {
            received[name] << line;
            return true;
        };
    };
    b.bridge.addSubscriber(u"10.0.0.2"_qs, phone(u"replaced"_qs));
    // The same address again replaces the first callback, so "replaced" gets nothing.
    b.bridge.addSubscriber(u"10.0.0.2"_qs, phone(u"second phone of .2"_qs));
    // One callback throws and one reports failure; the broadcast completes regardless.
    b.bridge.addSubscriber(u"10.0.0.3"_qs, [](const QByteArray&) -> bool { throw std::runtime_error("gone"); });
    b.bridge.addSubscriber(u"10.0.0.4"_qs, [](const QByteArray&) { return false; });
    b.bridge.addSubscriber(u"10.0.0.5"_qs, phone(u"removed"_qs));
    b.bridge.addSubscriber(u"10.0.0.6"_qs, [&](const QByteArray& line) {
        // Joining while a line goes out does not get that line.
        b.bridge.addSubscriber(u"10.0.0.7"_qs, phone(u"late"_qs));
        return phone(u".6"_qs)(line);
    });
    b.bridge.removeSubscriber(u"10.0.0.5"_qs);

    await(b.bridge.broadcastEvent(json{{"type", "notification_read_request"}, {"sessionId", "session-1"}}));

    const QByteArray line = R"({"type":"notification_read_request","sessionId":"session-1"})"
                            "\n";
    // Only the second phone of .2 and .6 received the line; the replaced, removed and late
    // subscribers did not.
    const std::map<QString, QList<QByteArray>> expected = {{u"second phone of .2"_qs, {line}}, {u".6"_qs, {line}}};
    EXPECT_EQ(received, expected);
}

TEST(PhoneBridge, AMessageJsonCannotHoldReachesNoPhone)
{
    ClockedBridge b;
    int lines = 0;
    b.bridge.addSubscriber(u"10.0.0.2"_qs, [&](const QByteArray&) { return ++lines > 0; });
    // NaN has no JSON form, so serializing fails with invalid_argument before any subscriber is
    // called.
    EXPECT_THROW(await(b.bridge.broadcastEvent(json{{"amount", std::nan("")}})), std::invalid_argument);
    EXPECT_EQ(lines, 0);
}
