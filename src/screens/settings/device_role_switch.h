#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace norvelle {

struct AppContext;

// Turns this device into a waiter client ("client") or back into a main
// cashier ("host") once the user confirms: stores the role, forgets the main
// cashier's address when becoming a main cashier again, and lets the provider
// graph rebuild the services for the new role (which leaves nobody signed in,
// while the stored sign-in stays). Says so in a snack bar while the page is
// still there; a new client goes to "/login". True when the role changed.
QCoro::Task<bool> switchDeviceRole(QWidget* page, AppContext& context, QString targetRole);

} // namespace norvelle
