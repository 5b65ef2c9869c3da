#pragma once

#include <QString>
#include <QStringList>

namespace norvelle {

// The roles of staff accounts, in the order the users form offers them. Only
// "admin" changes what an account may do: it passes every permission check.
struct StaffRoles {
    static inline const QString kAdmin = QStringLiteral("admin");
    static inline const QString kCashier = QStringLiteral("cashier");

    static const QStringList& all();
    // The label in the form's role list; any other role comes back unchanged.
    static QString formLabel(const QString& role);
    // The short label of the accounts table; a role not in the list reads as
    // a cashier's.
    static QString tableLabel(const QString& role);
};

} // namespace norvelle
