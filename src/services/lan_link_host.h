#pragma once

// Stand-in until the device link lands: a LAN host that never listens. The
// provider graph builds and stops it like the real one, and the settings
// read it through the operations the real one keeps. Its start() behaves as
// the real one does when no port of its range can be bound: it returns and
// the host stays stopped, so nothing ever looks as if it served.

#include "database/app_database.h"
#include "platform/preferences_store.h"

#include <QObject>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace norvelle {

class TableService;

// A waiter device the host has admitted.
struct LinkedDeviceInfo {
    QString deviceName;

    bool operator==(const LinkedDeviceInfo&) const = default;
};

class LanLinkHost : public QObject, public std::enable_shared_from_this<LanLinkHost> {
    Q_OBJECT
public:
    LanLinkHost(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                std::shared_ptr<TableService> tableService);

    bool isRunning() const { return m_running; }
    // The LAN address and the port; meaningful while running.
    QString hostAddress() const { return m_hostAddress; }
    int port() const { return m_port; }
    // The admitted devices, in the order they were admitted; empty when stopped.
    const std::vector<LinkedDeviceInfo>& linkedDevices() const { return m_linkedDevices; }
    // The stored "max_linked_devices", read afresh; 2 when it is absent or
    // not a whole number above 0.
    int maxDevices() const;
    int stopCount() const { return m_stops; }

    // What a waiter device scans to pair: the host's address and port, its
    // session and the access token (made on first need, see
    // ensureLinkAccessToken, which may throw PreferencesError). The device
    // name defaults to "الكاشير الرئيسي".
    nlohmann::ordered_json buildQrPayload(std::optional<QString> deviceName = std::nullopt) const;

    QCoro::Task<void> start();
    QCoro::Task<void> stop();

Q_SIGNALS:
    void runningChanged(bool running);
    void linkedDevicesChanged();

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<TableService> m_tableService;
    bool m_running = false;
    QString m_hostAddress = QStringLiteral("127.0.0.1");
    int m_port = 8781;
    QString m_sessionId;
    std::vector<LinkedDeviceInfo> m_linkedDevices;
    int m_stops = 0;
};

} // namespace norvelle
