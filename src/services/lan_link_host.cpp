/*
 * Builds the pairing payload from the host's address, port, session id and an access token made on
 * first need. It also answers the configured device limit. start() returns with the host still
 * stopped. stop() can be called at any time: it counts each call, empties the admitted-device
 * list, and emits each signal only when its state actually changed.
 */
#include "services/lan_link_host.h"

#include "services/link_access_token.h"

#include <limits>

namespace norvelle {

LanLinkHost::LanLinkHost(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                         std::shared_ptr<TableService> tableService)
    : m_database(std::move(database)), m_preferences(std::move(preferences)), m_tableService(std::move(tableService))
{
}

int LanLinkHost::maxDevices() const
{
    // Used whenever the stored value is missing, of the wrong type, or out of range.
    constexpr int fallback = 2;
    try {
        const std::optional<qint64> stored = m_preferences->getInt(QStringLiteral("max_linked_devices"));
        // Only 1 up to the largest int is accepted: a stored 5 gives 5, while 0, -3 or 3000000000
        // (above 2147483647) give 2.
        if (stored && *stored > 0 && *stored <= std::numeric_limits<int>::max())
            return static_cast<int>(*stored);
    } catch (const PreferenceTypeError&) {
    }
    return fallback;
}

nlohmann::ordered_json LanLinkHost::buildQrPayload(std::optional<QString> deviceName) const
{
    const std::string host = m_hostAddress.toStdString();
    // Creates and stores a token when none exists yet, so building a payload can write preferences
    // and can throw.
    const QString token = ensureLinkAccessToken(*m_preferences);
    return {
        {"type", "cashier_session"},
        {"mode", "socket"},
        {"sessionId", m_sessionId.toStdString()},
        {"host", host},
        {"port", m_port},
        {"serverUrl", "http://" + host + ":" + std::to_string(m_port)},
        {"wifiHost", host},
        {"wifiPort", m_port},
        {"token", token.toStdString()},
        {"deviceName", deviceName.value_or(QStringLiteral("الكاشير الرئيسي")).toStdString()},
    };
}

QCoro::Task<void> LanLinkHost::start()
{
    // No server to bind yet: stay stopped, as when every port is taken.
    const auto self = shared_from_this();
    co_return;
}

QCoro::Task<void> LanLinkHost::stop()
{
    const auto self = shared_from_this();
    // Counts every call, including one on a host that was never running.
    ++m_stops;
    const bool wasRunning = m_running;
    m_running = false;
    // linkedDevicesChanged fires only when there were devices to drop.
    if (!m_linkedDevices.empty()) {
        m_linkedDevices.clear();
        Q_EMIT linkedDevicesChanged();
    }
    // runningChanged(false) is emitted only on a real running-to-stopped transition.
    if (wasRunning)
        Q_EMIT runningChanged(false);
    co_return;
}

} // namespace norvelle
