/*
 * Serves the four staff roles and their two labels from one fixed table, whose order is the order
 * all() returns. find matches a role code exactly, case included, and each label lookup decides
 * its own fallback for a role not in the table.
 */
#include "models/staff_roles.h"

namespace norvelle {

namespace {

struct Role {
    const char* code;
    const char* formLabel;
    const char* tableLabel;
};

constexpr Role kRoles[] = {
    {"cashier", "كاشير (مستخدم سريع)", "كاشير"},
    {"waiter", "ويتر (طلبات الطاولات)", "ويتر"},
    {"manager", "مشرف (مدير وردية)", "مشرف"},
    {"admin", "مدير النظام (كامل الصلاحيات)", "مدير نظام"},
};

const Role* find(const QString& role)
{
    for (const Role& r : kRoles)
        if (role == QLatin1String(r.code))
            return &r;
    return nullptr;
}

} // namespace

const QStringList& StaffRoles::all()
{
    static const QStringList roles = [] {
        QStringList out;
        for (const Role& r : kRoles)
            out << QString::fromLatin1(r.code);
        return out;
    }();
    return roles;
}

QString StaffRoles::formLabel(const QString& role)
{
    const Role* r = find(role);
    return r ? QString::fromUtf8(r->formLabel) : role;
}

QString StaffRoles::tableLabel(const QString& role)
{
    const Role* r = find(role);
    // An unknown role takes the first entry's short label, the cashier's.
    return QString::fromUtf8(r ? r->tableLabel : kRoles[0].tableLabel);
}

} // namespace norvelle
