#include "screens/restaurant/common/rs_operation.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "services/stock/stock_booking_wait.h"
#include "ui/app_context.h"

#include <QDebug>

namespace norvelle {

QCoro::Task<bool> rsAttempt(AppContext& context, RsOperation operation)
{
    std::exception_ptr failure;
    QString detail;
    try {
        // Held for the whole call: a sign-out meanwhile rebuilds the provider's service.
        const std::shared_ptr<RestaurantService> service = context.providers.restaurantService.read();
        auto running = operation(*service);
        co_await std::move(running);
    } catch (const RsBookingWaitLeft&) {
        // The user stopped waiting: nothing was done, and nothing failed.
        co_return false;
    } catch (const std::exception& error) {
        failure = std::current_exception();
        detail = QString::fromUtf8(error.what());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    const QString text = rsErrorText(failure);
    qWarning().noquote() << "Restaurant stock operation failed:" << (detail.isEmpty() ? text : detail);
    rsSnack(context.snackBar, text, true);
    co_return false;
}

} // namespace norvelle
