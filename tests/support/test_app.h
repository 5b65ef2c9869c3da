#pragma once

// The whole application over fakes: a fresh database file, in-memory
// preferences and secrets, a fixed host name and clock, and no printers.

#include "app/application.h"
#include "platform/fake_clipboard.h"
#include "platform/fake_connectivity_monitor.h"
#include "platform/in_memory_secret_store.h"
#include "services/phone/socket_bridge_service.h"

#include <QTemporaryDir>

namespace norvelle::testing {

// The LAN address the process's phone bridge sees; a test may change it.
inline QString& bridgeLanAddress()
{
    static QString address = QStringLiteral("192.168.1.20");
    return address;
}

struct TestApp {
    // seed writes the database before the application (and its session
    // watcher's first run) exists; adjust changes the platform pieces.
    explicit TestApp(std::function<void(AppDatabase&)> seed = {}, std::function<void(PlatformServices&)> adjust = {})
    {
        // The process's one phone bridge listens on a free port of its own,
        // so test programs running side by side never take each other's.
        BridgeOptions bridge;
        bridge.ports = {0};
        bridge.lanAddress = [] { return bridgeLanAddress(); };
        SocketBridgeService::configureInstance(std::move(bridge));

        if (seed) {
            AppDatabase database(dir.filePath(QStringLiteral("app.db")));
            seed(database);
        }
        PlatformServices platform;
        platform.preferences = preferences;
        platform.clock = clock;
        platform.hostInfo = std::make_shared<FixedHostInfo>(QStringLiteral("pos-1"));
        platform.connectivity = connectivity;
        platform.secrets = std::make_shared<InMemorySecretStore>();
        platform.clipboard = clipboard;
        const QString path = dir.filePath(QStringLiteral("app.db"));
        platform.openDatabase = [path] { return std::make_shared<AppDatabase>(path); };
        platform.syncInterval = std::chrono::hours(1);
        if (adjust)
            adjust(platform);
        app = std::make_unique<Application>(std::move(platform));
    }

    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime::currentDateTime());
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeConnectivityMonitor> connectivity = std::make_shared<FakeConnectivityMonitor>(true);
    std::unique_ptr<Application> app;
};

} // namespace norvelle::testing
