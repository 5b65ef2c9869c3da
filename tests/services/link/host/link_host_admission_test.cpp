/*
 * Checks which connections a link host admits, through the fixture's test devices talking JSON to
 * its port. A hello with a wrong, partial or missing token, or any hello once the host has no
 * stored token, gets a rejected hello_ack with invalid_token. The device limit counts distinct
 * device ids: a device that reconnects replaces its older connection instead of taking a slot.
 * Messages sent before hello get no answer and change nothing. Stopping the host closes every
 * admitted and waiting socket and the listening server.
 */
#include "services/link/host/link_host_fixture.h"

#include <gtest/gtest.h>

namespace norvelle::testing {
namespace {

using LinkHostAdmission = LinkHostFixture;

std::vector<QString> deviceNames(const LanLinkHost& host)
{
    std::vector<QString> names;
    for (const LinkedDeviceInfo& device : host.linkedDevices())
        names.push_back(device.deviceName);
    return names;
}

TEST_F(LinkHostAdmission, WrongOrMissingTokenIsRefusedAndClosed)
{
    struct Case {
        const char* name;
        json hello;
    };
    const Case cases[] = {
        {"another token", {{"type", "hello"}, {"token", "0123456789abcdef0123456789abcdee"}, {"deviceId", "a"}}},
        {"a prefix of the token", {{"type", "hello"}, {"token", "0123456789abcdef"}, {"deviceId", "a"}}},
        {"no token", {{"type", "hello"}, {"deviceId", "a"}}},
    };
    // Each case uses a fresh connection, and the socket must be closed by the host after the
    // refusal.
    for (const Case& c : cases) {
        Device device(port());
        device.sendJson(c.hello);
        const auto ack = device.next("hello_ack");
        ASSERT_TRUE(ack) << c.name;
        EXPECT_EQ(ack->value("status", ""), "rejected") << c.name;
        EXPECT_EQ(ack->value("reason", ""), "invalid_token") << c.name;
        EXPECT_TRUE(device.waitClosed()) << c.name;
    }
    // No refused device may show up among the linked devices.
    EXPECT_TRUE(linkHost->linkedDevices().empty());
}

TEST_F(LinkHostAdmission, NoStoredTokenAdmitsNobody)
{
    // Once the stored token is removed, the hello is still answered, but with invalid_token.
    preferences->remove(QStringLiteral("link_access_token"));
    Device device(port());
    device.sendJson({{"type", "hello"}, {"token", ""}, {"deviceId", "a"}});
    const auto ack = device.next("hello_ack");
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->value("reason", ""), "invalid_token");
}

TEST_F(LinkHostAdmission, DeviceLimitCountsDevicesNotConnections)
{
    // Unset limit: 2.
    auto first = admitted(QStringLiteral("a"));
    auto second = admitted(QStringLiteral("b"));
    // A third distinct id exceeds the limit of 2 and is refused, then disconnected.
    Device third(port());
    third.hello(QStringLiteral("c"));
    const auto refused = third.next("hello_ack");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value("reason", ""), "device_limit_reached");
    EXPECT_TRUE(third.waitClosed());

    // "a" connecting again replaces its older connection instead of counting.
    auto again = admitted(QStringLiteral("a"));
    EXPECT_TRUE(first->waitClosed());
    EXPECT_TRUE(waitUntil([&] { return deviceNames(*linkHost).size() == 2; }));
    // The reconnected "a" is now listed after "b", and the list still holds only two devices.
    EXPECT_EQ(deviceNames(*linkHost), (std::vector<QString>{u"جهاز b"_qs, u"جهاز a"_qs}));

    // A raised limit takes effect at the next hello.
    preferences->setInt(QStringLiteral("max_linked_devices"), 3);
    Device unnamed(port());
    // This hello carries no deviceId; it is admitted under the raised limit, and the host gives it
    // a default name.
    unnamed.sendJson({{"type", "hello"}, {"token", kToken.toStdString()}});
    ASSERT_TRUE(unnamed.next("hello_ack"));
    EXPECT_EQ(deviceNames(*linkHost).back(), u"جهاز ويتر"_qs);
}

TEST_F(LinkHostAdmission, RequestsBeforeHelloAreNotAnswered)
{
    addStaff(u"e1"_qs, u"0912"_qs, u"secret"_qs, u"t1"_qs);
    Device device(port());
    device.sendJson({{"type", "login"}, {"requestId", "r1"}, {"phone", "0912"},
                     {"passwordHash", passwordHash(u"secret"_qs).toStdString()}});
    device.sendJson({{"type", "snapshot_request"}, {"requestId", "r2"}});
    device.sendJson(openSession("s1", "table-1"));
    // Nothing comes back within 300 ms: neither the login, the snapshot request nor the session
    // open is answered.
    EXPECT_TRUE(device.silentFor(300));
    // The session open sent before hello must not have created a session.
    EXPECT_FALSE(session(u"s1"_qs));
}

TEST_F(LinkHostAdmission, StopClosesEveryConnectionAndTheServer)
{
    auto client = admitted(QStringLiteral("a"));
    Device waiting(port());
    ASSERT_TRUE(waitUntil([&] { return waiting.socket.state() == QAbstractSocket::ConnectedState; }));
    const quint16 was = port();
    bool stoppedSeen = false;
    QObject watching; // the host outlives the test's locals
    QObject::connect(linkHost.get(), &LanLinkHost::runningChanged, &watching, [&](bool running) {
        // Reported only once the sockets are closed.
        stoppedSeen = !running;
    });
    await(linkHost->stop());
    EXPECT_TRUE(stoppedSeen);
    EXPECT_FALSE(linkHost->isRunning());
    EXPECT_TRUE(linkHost->linkedDevices().empty());
    EXPECT_TRUE(client->waitClosed());
    EXPECT_TRUE(waiting.waitClosed());
    // The old port no longer accepts connections, so connecting to it fails within a second.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, was);
    EXPECT_FALSE(late.waitForConnected(1000));
}

} // namespace
} // namespace norvelle::testing
