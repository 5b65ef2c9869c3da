#pragma once

#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

namespace norvelle {

class ProviderGraph;

// The outcome of one pairing attempt: success, or the Arabic reason of the
// failure.
struct CashierLinkResult {
    bool success = false;
    std::optional<QString> message; // none on success
};

// Makes this device a client of the main cashier at host:port when that main
// cashier admits it. One trial connection with a client of its own decides;
// on admission the device takes the client role and the application's LAN
// client is rebuilt from the stored address and connected. On refusal the
// address and token stored before are put back (a device that was not a
// client keeps no address at all). A refused or unreachable main cashier is
// a failed result, never an exception. A blank or absent deviceName keeps the
// name stored for the link.
QCoro::Task<CashierLinkResult> attemptCashierLink(ProviderGraph& providers, QString host, qint64 port,
                                                  std::optional<QString> deviceName, QString accessToken);

} // namespace norvelle
