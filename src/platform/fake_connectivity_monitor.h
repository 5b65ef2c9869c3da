#pragma once

#include "platform/connectivity_monitor.h"

namespace norvelle {

// Connectivity set by a test; every setOnline is one report.
class FakeConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit FakeConnectivityMonitor(bool online = true, QObject* parent = nullptr)
        : ConnectivityMonitor(parent), m_online(online)
    {
    }

    bool isOnline() const override { return m_online; }

    void setOnline(bool online)
    {
        m_online = online;
        Q_EMIT connectivityChanged(online);
    }

private:
    bool m_online;
};

} // namespace norvelle
