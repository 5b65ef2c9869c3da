#pragma once

#include "platform/connectivity_monitor.h"

#include <QPointer>

class QNetworkInformation;

namespace norvelle {

// The system's network information. Loaded by the reachability feature, which
// also works without NetworkManager on Linux. When no backend can be loaded,
// or the backend cannot tell, the machine counts as online: an offline verdict
// would keep the cloud sign-in from ever being tried.
class NetworkConnectivityMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    explicit NetworkConnectivityMonitor(QObject* parent = nullptr);

    bool isOnline() const override;

private:
    QPointer<QNetworkInformation> m_info;
};

} // namespace norvelle
