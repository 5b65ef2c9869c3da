#include "screens/home/home_menu.h"

#include <Qt>

namespace norvelle {

namespace {

const QString kSale = QStringLiteral("pos.sale.create");
const QString kProducts = QStringLiteral("pos.product.manage");
const QString kUsers = QStringLiteral("pos.user.manage");
const QString kReports = QStringLiteral("pos.report.view");
const QString kTableOrder = QStringLiteral("pos.table.order.create");
const QString kTableManage = QStringLiteral("pos.table.manage");

bool may(const HomeAccess& access, const QString& code)
{
    return access.hasPermission && access.hasPermission(code);
}

bool maySell(const HomeAccess& access)
{
    return access.shiftOpen && may(access, kSale);
}

bool mayServeTables(const HomeAccess& access)
{
    return access.shiftOpen && (may(access, kTableOrder) || may(access, kTableManage));
}

} // namespace

std::vector<MenuEntry> homeMenuEntries(const HomeAccess& access)
{
    std::vector<MenuEntry> entries;
    if (!access.isClientDevice) {
        entries.push_back({QStringLiteral("🛒 شاشة البيع"), QStringLiteral("F1 - تسجيل الفواتير والمبيعات"),
                           QStringLiteral("/sale"), maySell(access)});
        entries.push_back({QStringLiteral("📦 إدارة الأصناف"), QStringLiteral("F2 - تحديث المنتجات والتسعير"),
                           QStringLiteral("/products"), may(access, kProducts)});
        entries.push_back({QStringLiteral("👥 إدارة المستخدمين"),
                           QStringLiteral("F3 - إدارة موظفي الكاشير والصلاحيات"), QStringLiteral("/users"),
                           may(access, kUsers)});
        entries.push_back({QStringLiteral("📊 التقارير والإحصائيات"), QStringLiteral("F4 - مبيعات الوردية والفترات"),
                           QStringLiteral("/reports"), may(access, kReports)});
    }
    entries.push_back({QStringLiteral("🍽️ الطاولات"), QStringLiteral("F6 - طلبات الويتر وحسابات الطاولات"),
                       QStringLiteral("/tables"), mayServeTables(access)});
    if (access.restaurantAccess) {
        entries.push_back({QStringLiteral("🏭 مخزن المواد الأولية - الشاملة"),
                           QStringLiteral("موردون، مشتريات، وصفات، جرد، هدر، تكلفة الطعام والانحراف"),
                           QStringLiteral("/restaurant"), true});
    }
    if (access.inventoryAccess) {
        entries.push_back({QStringLiteral("📦 مخزن المواد الأولية - العادية"),
                           QStringLiteral("إدارة الأصناف وبنود المصروفات"), QStringLiteral("/inventory/items"), true});
        entries.push_back({QStringLiteral("📥 معاملات المخزن"), QStringLiteral("تسجيل مبيعات ومصروفات ضمن الوردية"),
                           QStringLiteral("/inventory/transactions"), access.shiftOpen});
    }
    entries.push_back({QStringLiteral("⚙️ الإعدادات"), QStringLiteral("F5 - اسم الشركة والطباعة"),
                       QStringLiteral("/settings"), true});
    return entries;
}

QString permissionRefusal(const QString& screenName)
{
    return QStringLiteral("عذراً، ليس لديك صلاحية للوصول إلى شاشة ") + screenName;
}

QString permissionOrShiftRefusal(bool noShift, const QString& screenName)
{
    return (noShift ? QStringLiteral("الرجاء فتح وردية أولاً قبل فتح شاشة ")
                    : QStringLiteral("ليس لديك صلاحية للوصول إلى شاشة "))
           + screenName;
}

std::optional<KeyOutcome> homeKeyOutcome(int key, const HomeAccess& access)
{
    const auto open = [](const char* route) { return KeyOutcome{QString::fromLatin1(route), {}}; };
    const auto refuse = [](QString text) { return KeyOutcome{{}, std::move(text)}; };
    switch (key) {
    case Qt::Key_F1:
        return maySell(access) ? open("/sale")
                               : refuse(permissionOrShiftRefusal(!access.shiftOpen, QStringLiteral("البيع")));
    case Qt::Key_F2:
        return may(access, kProducts) ? open("/products") : refuse(permissionRefusal(QStringLiteral("الأصناف")));
    case Qt::Key_F3:
        return may(access, kUsers) ? open("/users") : refuse(permissionRefusal(QStringLiteral("المستخدمين")));
    case Qt::Key_F4:
        return may(access, kReports) ? open("/reports") : refuse(permissionRefusal(QStringLiteral("التقارير")));
    case Qt::Key_F5:
        return open("/settings");
    case Qt::Key_F6:
        return mayServeTables(access)
                   ? open("/tables")
                   : refuse(permissionOrShiftRefusal(!access.shiftOpen, QStringLiteral("الطاولات")));
    default:
        return std::nullopt;
    }
}

} // namespace norvelle
