#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

namespace norvelle {

struct AppContext;
class RestaurantService;

// Runs one operation of a stock page on the restaurant service of this
// moment and reports a failure in red with rsErrorText; true when it
// succeeded. A success says nothing: the lists show it by themselves. The
// failure is reported even when the page has gone meanwhile: what was asked
// for did not happen. A wait for the booking that the user left is no
// failure: false, and nothing shown.
using RsOperation = std::function<QCoro::Task<void>(RestaurantService& service)>;
QCoro::Task<bool> rsAttempt(AppContext& context, RsOperation operation);

} // namespace norvelle
