#include "services/link/host/link_host_fixture.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "providers/app_providers.h"
#include "providers/cashier_link.h"
#include "support/closed_port.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

const QString kNoReach = u"تعذّر الاتصال بجهاز الكاشير الرئيسي. تأكد أن الجهازين على نفس الشبكة."_qs;

// A main cashier's LAN host (the fixture's) and, apart from it, the provider
// graph of the device being paired: its own database file and preferences.
class CashierLink : public LinkHostFixture {
protected:
    void SetUp() override
    {
        LinkHostFixture::SetUp();
        PlatformServices platform;
        platform.preferences = devicePrefs;
        platform.hostInfo = std::make_shared<FixedHostInfo>(u"waiter-1"_qs);
        platform.connectivity = std::make_shared<FakeConnectivityMonitor>(true);
        platform.secrets = std::make_shared<InMemorySecretStore>();
        const QString path = deviceDir.filePath(u"device.db"_qs);
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        graph = std::make_unique<ProviderGraph>(std::move(platform));
    }

    void TearDown() override
    {
        graph.reset(); // the device's client lets go of the host first
        LinkHostFixture::TearDown();
    }

    CashierLinkResult pair(quint16 toPort, const QString& token = kToken,
                           std::optional<QString> name = u"هاتف الصالة"_qs)
    {
        return await(attemptCashierLink(*graph, u"127.0.0.1"_qs, toPort, std::move(name), token));
    }

    void storeClientRole(std::optional<qint64> port)
    {
        devicePrefs->setString(u"device_role"_qs, u"client"_qs);
        if (port) {
            devicePrefs->setString(u"link_host_ip"_qs, u"10.0.0.5"_qs);
            devicePrefs->setInt(u"link_host_port"_qs, *port);
        }
        graph->deviceRole.invalidate();
    }

    QTemporaryDir deviceDir;
    std::shared_ptr<PreferencesStore> devicePrefs = PreferencesStore::inMemory();
    std::unique_ptr<ProviderGraph> graph;
};

// What a failed attempt leaves behind depends on what the device was: a main
// cashier keeps no address, a client gets its own back, and the token stored
// before (or none) comes back either way.
TEST_F(CashierLink, FailureRestoresWhatTheDeviceHad)
{
    const struct {
        const char* name;
        bool client;
        std::optional<qint64> storedPort; // with the address 10.0.0.5
        std::optional<QString> storedToken;
    } cases[] = {
        {"main cashier, token kept", false, std::nullopt, u"old-token"_qs},
        {"main cashier, no token", false, std::nullopt, std::nullopt},
        {"client with an address", true, 9000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"device_role", "link_host_ip", "link_host_port", "link_access_token"})
            devicePrefs->remove(QString::fromLatin1(key));
        graph->deviceRole.invalidate();
        if (c.client)
            storeClientRole(c.storedPort);
        if (c.storedToken)
            devicePrefs->setString(u"link_access_token"_qs, *c.storedToken);

        const CashierLinkResult result = pair(closedLoopbackPort(), u"typed-token"_qs);

        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, kNoReach);
        EXPECT_EQ(devicePrefs->getString(u"device_role"_qs),
                  c.client ? std::optional(u"client"_qs) : std::nullopt);
        EXPECT_EQ(devicePrefs->getString(u"link_host_ip"_qs),
                  c.storedPort ? std::optional(u"10.0.0.5"_qs) : std::nullopt);
        EXPECT_EQ(devicePrefs->getInt(u"link_host_port"_qs), c.storedPort);
        EXPECT_EQ(devicePrefs->getString(u"link_access_token"_qs), c.storedToken);
    }
}

// The three reasons a main cashier may give, or not give, for refusing.
TEST_F(CashierLink, RefusalsGiveTheirReason)
{
    preferences->setInt(u"max_linked_devices"_qs, 1);
    QTcpServer silent; // accepts, and never answers the hello
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::unique_ptr<Device> occupant;

    const struct {
        const char* name;
        bool hostFull;
        quint16 port;
        QString token;
        QString message;
    } cases[] = {
        {"wrong token", false, port(), u"wrong"_qs, u"تعذّر الاتصال: إصدار غير متوافق بين التطبيقين."_qs},
        {"nothing listens", false, closedLoopbackPort(), kToken, kNoReach},
        {"no answer to the hello", false, silent.serverPort(), kToken, kNoReach},
        {"limit reached", true, port(), kToken,
         u"تم الوصول للحد الأقصى لعدد الأجهزة المتصلة بهذا الكاشير. تواصل مع مدير النظام لزيادة الحد."_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hostFull && !occupant)
            occupant = admitted(u"occupant"_qs);
        const CashierLinkResult result = pair(c.port, c.token);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(devicePrefs->containsKey(u"link_host_ip"_qs));
        EXPECT_FALSE(graph->isClientDevice.read());
    }
    EXPECT_EQ(linkHost->linkedDevices().size(), 1u) << "the trial clients are gone";
}

// A client that had no address keeps the one it failed with, so that it
// keeps trying there; its blank name leaves the stored one.
TEST_F(CashierLink, ClientWithoutAddressKeepsTheFailedOne)
{
    storeClientRole(std::nullopt);
    devicePrefs->setString(u"link_device_name"_qs, u"جهاز المطبخ"_qs);
    const quint16 dead = closedLoopbackPort();

    EXPECT_FALSE(pair(dead, kToken, u"   "_qs).success);

    EXPECT_EQ(devicePrefs->getString(u"link_host_ip"_qs), u"127.0.0.1"_qs);
    EXPECT_EQ(devicePrefs->getInt(u"link_host_port"_qs), dead);
    EXPECT_EQ(devicePrefs->getString(u"link_device_name"_qs), u"جهاز المطبخ"_qs);
}

// A main cashier admitted: the device is a client from now on, and the
// application's own client is already linked, so the next sign-in goes
// through it.
TEST_F(CashierLink, AdmissionMakesAClientLinkedAtOnce)
{
    devicePrefs->setString(u"link_access_token"_qs, u"old-token"_qs);

    const CashierLinkResult result = pair(port());

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, std::nullopt);
    EXPECT_EQ(devicePrefs->getString(u"device_role"_qs), u"client"_qs);
    EXPECT_EQ(devicePrefs->getString(u"link_access_token"_qs), kToken);
    ASSERT_TRUE(graph->isClientDevice.read());
    const std::shared_ptr<LanLinkClient> client = graph->lanLinkClient.read();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->isConnected());
    EXPECT_EQ(client->hostPort(), port());
    EXPECT_EQ(client->deviceName(), u"هاتف الصالة"_qs);
    EXPECT_TRUE(waitUntil([&] { return linkHost->linkedDevices().size() == 1; }))
        << "one device: the trial client has left";
}

// Re-pairing a client moves the application's client to the new main
// cashier at once, though the role itself does not change.
TEST_F(CashierLink, RepairingMovesTheApplicationClient)
{
    storeClientRole(closedLoopbackPort());
    const std::shared_ptr<LanLinkClient> before = graph->lanLinkClient.read();
    ASSERT_NE(before, nullptr);

    EXPECT_TRUE(pair(port()).success);

    const std::shared_ptr<LanLinkClient> after = graph->lanLinkClient.read();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FALSE(before->isConnected());
    EXPECT_TRUE(after->isConnected());
    EXPECT_EQ(after->hostIp(), u"127.0.0.1"_qs);
    EXPECT_EQ(after->hostPort(), port());
}

} // namespace
