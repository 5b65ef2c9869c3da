/*
 * Loads a reachability backend once, at construction. If one loads, isOnline is re-reported
 * whenever reachability or the transport medium changes; without a backend no signal is ever sent.
 */
#include "platform/network_connectivity_monitor.h"

#include <QDebug>
#include <QNetworkInformation>

namespace norvelle {

NetworkConnectivityMonitor::NetworkConnectivityMonitor(QObject* parent) : ConnectivityMonitor(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qWarning() << "No network information backend: connectivity counts as online";
        return;
    }
    m_info = QNetworkInformation::instance();
    const auto report = [this] { Q_EMIT connectivityChanged(isOnline()); };
    connect(m_info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(m_info, &QNetworkInformation::transportMediumChanged, this, report);
}

bool NetworkConnectivityMonitor::isOnline() const
{
    // Only Disconnected counts as offline: an unknown reachability, or a backend object that has
    // gone, counts as online.
    return !m_info || m_info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

} // namespace norvelle
