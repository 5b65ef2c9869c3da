#pragma once

#include "database/tables.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace norvelle {

// The permission codes of staff accounts, in the order the users screen lists them.
struct AppPermissions {
    static const QStringList& all();
    // The Arabic label of a code; any other code comes back unchanged.
    static QString getLabel(const QString& code);
};

// Whether the signed-in user holds the code: nobody signed in holds nothing,
// "admin" holds everything, anyone else exactly the texts of the JSON array
// in permissions_json (an unreadable list grants nothing).
bool hasPermission(const std::optional<LocalEmployee>& user, const QString& code);

} // namespace norvelle
