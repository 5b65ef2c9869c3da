/*
 * Serves the fixed table of permission codes and labels as the code list, labels and flag arrays,
 * and reads a stored permissions_json. Both flagsOf and hasPermission read it through readList, so
 * a list that is not JSON, not an array, or holds any non-string grants nothing in either. Flag
 * index i always stands for all()[i], in table order.
 */
#include "models/app_permissions.h"

#include <nlohmann/json.hpp>

#include <iterator>

namespace norvelle {

namespace {

struct Permission {
    const char* code;
    const char* label;
};

constexpr Permission kPermissions[] = {
    {"pos.sale.create", "إنشاء بيع"},
    {"pos.product.manage", "إدارة أصناف"},
    {"pos.user.manage", "إدارة مستخدمين"},
    {"pos.report.view", "عرض تقارير"},
    {"pos.shift.manage", "إدارة ورديات"},
    {"pos.discount.apply", "تطبيق خصم"},
    {"pos.table.manage", "إدارة الطاولات"},
    {"pos.table.order.create", "طلب أصناف لطاولة"},
    {"pos.table.order.cancel", "إلغاء طلب طاولة"},
    {"pos.table.session.close", "إغلاق حساب طاولة"},
    {"pos.inventory.manage", "إدارة مخزن المواد الأولية"},
    {"pos.restaurant.manage", "إدارة مخزن المواد الأولية (الشاملة)"},
};

// Keeps the table and the flag array the same length, so the index loops below never read past
// all().
static_assert(std::size(kPermissions) == std::tuple_size_v<PermissionFlags>);

// The texts of a stored list, or none when it grants nothing.
std::optional<QStringList> readList(const QString& permissionsJson)
{
    // With exceptions turned off, text that is not JSON parses to a discarded value, which then
    // fails the array check.
    const nlohmann::json list = nlohmann::json::parse(permissionsJson.toStdString(), nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    QStringList codes;
    for (const auto& item : list) {
        if (!item.is_string())
            return std::nullopt; // one element of another kind makes the whole list unreadable
        codes << QString::fromStdString(item.get<std::string>());
    }
    return codes;
}

} // namespace

const QStringList& AppPermissions::all()
{
    static const QStringList codes = [] {
        QStringList out;
        for (const Permission& p : kPermissions)
            out << QString::fromUtf8(p.code);
        return out;
    }();
    return codes;
}

QString AppPermissions::getLabel(const QString& code)
{
    for (const Permission& p : kPermissions)
        if (code == QString::fromUtf8(p.code))
            return QString::fromUtf8(p.label);
    return code;
}

PermissionFlags AppPermissions::flagsOf(const QString& permissionsJson)
{
    PermissionFlags flags{};
    const auto codes = readList(permissionsJson);
    if (!codes)
        return flags;
    const QStringList& known = all();
    // Example: ["pos.report.view","x"] sets only flag 3; "x" has no slot and is dropped, and a
    // repeated code sets its flag once.
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = codes->contains(known[qsizetype(i)]);
    return flags;
}

QStringList AppPermissions::codesOf(const PermissionFlags& flags)
{
    QStringList codes;
    const QStringList& known = all();
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            codes << known[qsizetype(i)];
    return codes;
}

bool hasPermission(const std::optional<LocalEmployee>& user, const QString& code)
{
    if (!user)
        return false;
    // Admin passes before the list is read, so an empty or malformed permissions_json makes no
    // difference for it.
    if (user->role == u"admin")
        return true;
    const auto codes = readList(user->permissionsJson);
    return codes && codes->contains(code);
}

} // namespace norvelle
