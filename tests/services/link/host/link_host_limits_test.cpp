#include "services/link/host/link_host_fixture.h"

#include <gtest/gtest.h>

namespace norvelle::testing {
namespace {

class LinkHostLimits : public LinkHostFixture {
protected:
    void SetUp() override
    {
        LinkHostFixture::SetUp();
        // Again with a short hello deadline and a small waiting room.
        await(linkHost->stop());
        LanLinkHostOptions options;
        options.limits.maxLineBytes = 64 * 1024;
        options.limits.helloWithin = std::chrono::milliseconds(400);
        options.maxWaiting = 4;
        startHost(options);
    }

    // An admitted device still gets its answers.
    void expectServing(Device& honest, const std::string& requestId)
    {
        honest.sendJson({{"type", "snapshot_request"}, {"requestId", requestId}});
        const auto snapshot = honest.next("snapshot");
        ASSERT_TRUE(snapshot) << requestId;
        EXPECT_EQ(snapshot->value("requestId", ""), requestId);
    }
};

TEST_F(LinkHostLimits, BadInputClosesOnlyItsOwnConnectionWithoutAWord)
{
    auto honest = admitted(u"a"_qs);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closes;
    };
    const Case cases[] = {
        {"a line over the limit", QByteArray(64 * 1024 + 1, 'x') + '\n', true},
        {"bytes without a line end past the limit", QByteArray(70 * 1024, '{'), true},
        {"malformed JSON", "{\"type\": \"hello\", \"token\":\n", false},
        {"binary garbage", QByteArray("\x00\xff\xfe\x01\n\x80\x81\n", 8), false},
        {"not an object", "[1,2,3]\n\"hello\"\n", false},
        {"an unknown kind", "{\"type\":\"drop_tables\"}\n", false},
    };
    for (const Case& c : cases) {
        Device bad(port());
        bad.send(c.bytes);
        if (c.closes)
            EXPECT_TRUE(bad.waitClosed(1000)) << c.name;
        else
            EXPECT_TRUE(bad.silentFor(150)) << c.name;
        expectServing(*honest, c.name);
        // Whatever it sent, the bad connection never received a byte.
        EXPECT_EQ(bad.socket.bytesAvailable(), 0) << c.name;
    }
    EXPECT_TRUE(linkHost->isRunning());
}

// With the real line limit, so that a value deep enough to overflow any
// walk of it that recurses fits on one line.
using LinkHostDeepLines = LinkHostFixture;

TEST_F(LinkHostDeepLines, ADeeplyNestedLineIsIgnoredLikeAnyUnreadableOne)
{
    auto device = admitted(u"a"_qs);
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray lines[] = {
        "{\"type\":" + deep + "}\n",
        R"({"type":"table_action","action":"open_session","payload":)" + deep + "}\n",
        R"({"type":"snapshot_request","requestId":)" + deep + "}\n",
    };
    for (const QByteArray& line : lines) {
        device->send(line);
        device->sendJson({{"type", "snapshot_request"}, {"requestId", "after"}});
        const auto snapshot = device->next("snapshot");
        ASSERT_TRUE(snapshot) << line.left(40).toStdString();
        EXPECT_EQ(snapshot->value("requestId", ""), "after");
    }
    EXPECT_TRUE(linkHost->isRunning());
}

TEST_F(LinkHostLimits, AConnectionWithoutHelloIsClosedAtTheDeadline)
{
    Device silent(port());
    Device late(port());
    late.send("{\"type\":\"snapshot_request\"}\n");
    EXPECT_TRUE(silent.waitClosed(2000));
    EXPECT_TRUE(late.waitClosed(2000));
    EXPECT_EQ(silent.socket.bytesAvailable(), 0);
    // An admitted device stays past it.
    auto admittedDevice = admitted(u"a"_qs);
    QTest::qWait(600);
    EXPECT_EQ(admittedDevice->socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LinkHostLimits, ConnectionsBeyondTheWaitingRoomAreClosedAndTheHostGoesOn)
{
    auto honest = admitted(u"a"_qs);
    std::vector<std::unique_ptr<Device>> crowd;
    for (int i = 0; i < 20; ++i)
        crowd.push_back(std::make_unique<Device>(port()));
    int closed = 0;
    for (auto& device : crowd)
        closed += device->waitClosed(300) ? 1 : 0;
    // Four wait for their hello until the deadline; the rest are closed at once.
    EXPECT_GE(closed, 16);
    expectServing(*honest, "after the crowd");
    for (auto& device : crowd)
        EXPECT_EQ(device->socket.bytesAvailable(), 0);
}

TEST_F(LinkHostLimits, AnHonestDeviceGetsInWhileStrangersHoldTheWaitingRoom)
{
    std::vector<std::unique_ptr<Device>> strangers;
    for (int i = 0; i < 4; ++i)
        strangers.push_back(std::make_unique<Device>(port()));
    QTest::qWait(100); // all four accepted and waiting
    auto honest = admitted(u"a"_qs);
    expectServing(*honest, "admitted past the strangers");
    // The longest waiting gave way to it.
    EXPECT_TRUE(strangers.front()->waitClosed(300));
    EXPECT_EQ(strangers.back()->socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LinkHostLimits, BeforeItsHelloAConnectionMaySendNoMoreThanAHello)
{
    const QByteArray padding(8 * 1024, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a long line", "{\"type\":\"hello\",\"deviceName\":\"" + padding + "\"}\n"},
        {"a long start of a line", padding},
    };
    for (const auto& c : cases) {
        Device stranger(port());
        stranger.send(c.bytes);
        EXPECT_TRUE(stranger.waitClosed(300)) << c.name;
    }
    // Once admitted, a device's lines may be as long as the limit allows.
    auto device = admitted(u"a"_qs);
    device->send("{\"type\":\"snapshot_request\",\"requestId\":\"long\",\"pad\":\"" + padding + "\"}\n");
    const auto snapshot = device->next("snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->value("requestId", ""), "long");
}

// With the real limits: the host's buffer for a device, and the kernel's on
// both sides, fill before the device is let go.
using LinkHostBacklog = LinkHostFixture;

TEST_F(LinkHostBacklog, ADeviceThatStopsReadingIsLetGoAndOthersAreServed)
{
    const auto snapshotRequests = [](int count) {
        QByteArray requests;
        for (int i = 0; i < count; ++i)
            requests += "{\"type\":\"snapshot_request\",\"requestId\":\"s" + QByteArray::number(i) + "\"}\n";
        return requests;
    };
    // Snapshots of a megabyte each, from the logo they carry.
    preferences->setString(u"company_logo_base64"_qs, QString(1 << 20, u'A'));
    auto reading = admitted(u"reading"_qs);
    auto stalled = admitted(u"stalled"_qs);
    stalled->socket.setReadBufferSize(4096);
    stalled->send(snapshotRequests(40));
    ASSERT_TRUE(waitUntil([&] { return linkHost->linkedDevices().size() == 1; }, 20000));
    EXPECT_EQ(linkHost->linkedDevices().front().deviceName, u"جهاز reading");
    // A device that reads what it asks for stays, however much it asks for.
    for (int i = 0; i < 10; ++i) {
        reading->send(snapshotRequests(1));
        ASSERT_TRUE(reading->next("snapshot")) << i;
    }
    EXPECT_EQ(reading->socket.state(), QAbstractSocket::ConnectedState);
}

} // namespace
} // namespace norvelle::testing
