#include "models/app_permissions.h"

#include <nlohmann/json.hpp>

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

bool hasPermission(const std::optional<LocalEmployee>& user, const QString& code)
{
    if (!user)
        return false;
    if (user->role == u"admin")
        return true;
    const nlohmann::json list = nlohmann::json::parse(user->permissionsJson.toStdString(), nullptr, false);
    if (!list.is_array())
        return false;
    bool granted = false;
    for (const auto& item : list) {
        if (!item.is_string())
            return false; // one element of another kind makes the whole list unreadable
        if (QString::fromStdString(item.get<std::string>()) == code)
            granted = true;
    }
    return granted;
}

} // namespace norvelle
