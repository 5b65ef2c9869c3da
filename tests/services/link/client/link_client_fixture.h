#pragma once

// A client device's LAN link over its own fresh database, with waits and
// time-outs short enough for tests, paired with a scripted main cashier.

#include "services/pos/pos_fixture.h"
#include "services/link/client/scripted_cashier.h"
#include "services/link/lan_link_client.h"

#include <QElapsedTimer>

namespace norvelle::testing {

using namespace std::chrono_literals;

inline const QString kClientToken = QStringLiteral("0123456789abcdef0123456789abcdef");

inline LanLinkClientOptions quickClientOptions(std::shared_ptr<const Clock> clock)
{
    LanLinkClientOptions options;
    options.helloWait = 300ms;
    options.reconnectDelay = 200ms;
    options.snapshotTimeout = 400ms;
    options.loginTimeout = 400ms;
    options.printTimeout = 400ms;
    options.closeTimeout = 400ms;
    options.clock = std::move(clock);
    return options;
}

class LinkClientFixture : public PosFixture {
protected:
    // A client that stored the cashier's address and token at pairing.
    std::shared_ptr<LanLinkClient> pairedClient(quint16 port, LanLinkClientOptions options)
    {
        preferences->setString(QStringLiteral("link_host_ip"), QStringLiteral("127.0.0.1"));
        preferences->setInt(QStringLiteral("link_host_port"), port);
        preferences->setString(QStringLiteral("link_access_token"), kClientToken);
        return track(std::make_shared<LanLinkClient>(database, preferences, std::move(options)));
    }
    std::shared_ptr<LanLinkClient> pairedClient(quint16 port) { return pairedClient(port, quickClientOptions(clock)); }

    // A client admitted by the scripted cashier, which has its hello.
    std::shared_ptr<LanLinkClient> admittedClient()
    {
        auto client = pairedClient(cashier.port());
        EXPECT_TRUE(await(client->reconnectIfConfigured()));
        return client;
    }

    // A client whose requests may still wait when the test ends stops
    // reconnecting to a cashier that is gone.
    std::shared_ptr<LanLinkClient> track(std::shared_ptr<LanLinkClient> client)
    {
        m_clients.push_back(client);
        return client;
    }
    void TearDown() override
    {
        for (const auto& client : m_clients)
            client->disconnect();
    }

    static bool holdsFor(const std::function<bool()>& condition, int ms)
    {
        return !waitUntil([&] { return !condition(); }, ms);
    }

    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    ScriptedCashier cashier;
    std::vector<std::shared_ptr<LanLinkClient>> m_clients;
};

} // namespace norvelle::testing
