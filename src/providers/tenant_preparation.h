#pragma once

#include <qcoro/qcorotask.h>

namespace norvelle {

class ProviderGraph;

// Keeps a main cashier's data consistent after sign-in and on every run of
// the session watcher: switches off accounts whose tenant is gone (once per
// installation) and makes sure the tenant row and tenant keys exist, then
// starts summing the stock figures in the background. Does nothing on a
// client device. Errors reach the caller.
QCoro::Task<void> prepareTenantData(ProviderGraph& providers);

} // namespace norvelle
