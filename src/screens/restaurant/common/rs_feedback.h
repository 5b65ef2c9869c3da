#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace norvelle {

class ProviderGraph;
class SnackBarHost;

// What a failed stock operation tells the user: the service's own Arabic
// text of a refused input ("بيانات غير صالحة" when it carries none), and
// "تعذر إكمال العملية" for every other failure, whose details mean nothing
// to a cashier.
QString rsErrorText(const std::exception_ptr& error);
// Shows the text in the window's snack bar: green, or red for an error.
void rsSnack(SnackBarHost& snackBar, const QString& text, bool error = false);
// The id of whoever is signed in at this moment, read once, so that an
// operation records who saved it; none when nobody is.
std::optional<QString> rsUserId(ProviderGraph& providers);

} // namespace norvelle
