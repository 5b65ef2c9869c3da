#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace norvelle::testing {

// A loopback port where nothing listens (taken, then given back): a
// connection there is refused at once.
inline quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace norvelle::testing
