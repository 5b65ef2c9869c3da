#pragma once

#include <QObject>

namespace norvelle {

// Whether the machine has a network connection, and reports when that changes.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOnline() const = 0;

Q_SIGNALS:
    // One report of the system: the reachability or the kind of connection
    // changed. A report can carry the same online state as the previous one
    // (a move from cable to Wi-Fi gives a new address, not a new state).
    void connectivityChanged(bool online);
};

} // namespace norvelle
