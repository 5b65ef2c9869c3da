#pragma once

#include "database/tables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace norvelle {

// One flag per permission code, in the order of AppPermissions::all().
using PermissionFlags = std::array<bool, 12>;

// The permission codes of staff accounts, in the order the users screen lists them.
struct AppPermissions {
    static const QStringList& all();
    // The Arabic label of a code; any other code comes back unchanged.
    static QString getLabel(const QString& code);

    // The flags of a stored permissions_json: codes outside the list are
    // dropped, and a list that grants nothing (not a JSON array of texts)
    // sets no flag.
    static PermissionFlags flagsOf(const QString& permissionsJson);
    // The codes whose flags are set, in the fixed order.
    static QStringList codesOf(const PermissionFlags& flags);
};

// Whether the signed-in user holds the code: nobody signed in holds nothing,
// "admin" holds everything, anyone else exactly the texts of the JSON array
// in permissions_json (an unreadable list grants nothing).
bool hasPermission(const std::optional<LocalEmployee>& user, const QString& code);

} // namespace norvelle
