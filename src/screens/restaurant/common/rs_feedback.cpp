/*
 * Turns a failed stock operation into text for the user, and shows messages in the snack bar.
 * rsErrorText rethrows the stored exception to match its type, unwrapping a QUnhandledException by
 * calling itself on the exception it carries.
 */
#include "screens/restaurant/common/rs_feedback.h"

#include "providers/app_providers.h"
#include "services/stock/rs_argument_error.h"
#include "ui/snack_bar_host.h"

#include <QUnhandledException>

namespace norvelle {

namespace {

const QString kRsInvalidInputText = QStringLiteral("بيانات غير صالحة");
const QString kRsFailedText = QStringLiteral("تعذر إكمال العملية");

} // namespace

QString rsErrorText(const std::exception_ptr& error)
{
    // A null pointer gets the generic text; this also ends the recursion when a wrapper carries
    // nothing.
    if (!error)
        return kRsFailedText;
    try {
        std::rethrow_exception(error);
    } catch (const RsArgumentError& refused) {
        // A message of only spaces counts as empty.
        return refused.message().trimmed().isEmpty() ? kRsInvalidInputText : refused.message();
    } catch (const QUnhandledException& carried) {
        // Thrown on the database's worker, the refusal arrives wrapped.
        return rsErrorText(carried.exception());
    } catch (...) {
        return kRsFailedText;
    }
}

void rsSnack(SnackBarHost& snackBar, const QString& text, bool error)
{
    snackBar.showMessage(text, error ? SnackBarHost::Kind::Error : SnackBarHost::Kind::Success);
}

std::optional<QString> rsUserId(ProviderGraph& providers)
{
    // The signed-in user every screen follows, as the sign-in recorded it.
    const std::optional<LocalEmployee> user = providers.currentUser.read();
    // Only the id is taken, read at the time of the call, not followed afterwards.
    return user ? std::optional(user->id) : std::nullopt;
}

} // namespace norvelle
