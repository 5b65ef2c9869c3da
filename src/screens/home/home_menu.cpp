/*
 * Builds the home screen's menu cards and decides what the keys F1 to F6 do, both from one
 * HomeAccess snapshot. Every card and key goes through refusalOf, which returns an empty text when
 * the area may open and a refusal message otherwise, so a disabled card and a refused key show the
 * same text. Which cards appear depends on the device role and the restaurant and inventory flags;
 * whether they are enabled depends on permissions and the open shift.
 */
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

// An unset hasPermission function denies every code, so it is never called empty.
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
    // Tables need an open shift plus either the order or the manage permission.
    return access.shiftOpen && (may(access, kTableOrder) || may(access, kTableManage));
}

// Why the area cannot open now, or an empty text when it can: the card and
// the function key say the same.
QString refusalOf(const QString& route, const HomeAccess& access)
{
    // With the shift closed the shift text is chosen even when the permission is granted; with the
    // shift open and the permission missing, the permission text is chosen.
    if (route == u"/sale")
        return maySell(access) ? QString() : permissionOrShiftRefusal(!access.shiftOpen, QStringLiteral("البيع"));
    if (route == u"/products")
        return may(access, kProducts) ? QString() : permissionRefusal(QStringLiteral("الأصناف"));
    if (route == u"/users")
        return may(access, kUsers) ? QString() : permissionRefusal(QStringLiteral("المستخدمين"));
    if (route == u"/reports")
        return may(access, kReports) ? QString() : permissionRefusal(QStringLiteral("التقارير"));
    if (route == u"/tables")
        return mayServeTables(access) ? QString()
                                      : permissionOrShiftRefusal(!access.shiftOpen, QStringLiteral("الطاولات"));
    // Inventory transactions need only an open shift, so the one failing case always passes
    // noShift true.
    if (route == u"/inventory/transactions")
        return access.shiftOpen ? QString() : permissionOrShiftRefusal(true, QStringLiteral("معاملات المخزن"));
    // Any other route, such as /settings or /restaurant, has no condition and stays enabled.
    return {};
}

MenuEntry entry(const HomeAccess& access, const QString& title, const QString& subtitle, const QString& route,
                const QString& key = {})
{
    QString refusal = refusalOf(route, access);
    // Enabled follows from the refusal alone, so the two never disagree.
    const bool enabled = refusal.isEmpty();
    return {title, subtitle, route, enabled, key, std::move(refusal)};
}

} // namespace

std::vector<MenuEntry> homeMenuEntries(const HomeAccess& access)
{
    std::vector<MenuEntry> entries;
    // A client device gets no sale, products, users or reports cards; tables and settings appear
    // on every device.
    if (!access.isClientDevice) {
        entries.push_back(entry(access, QStringLiteral("🛒 شاشة البيع"), QStringLiteral("F1 - تسجيل الفواتير والمبيعات"),
                                QStringLiteral("/sale"), QStringLiteral("F1")));
        entries.push_back(entry(access, QStringLiteral("📦 إدارة الأصناف"), QStringLiteral("F2 - تحديث المنتجات والتسعير"),
                                QStringLiteral("/products"), QStringLiteral("F2")));
        entries.push_back(entry(access, QStringLiteral("👥 إدارة المستخدمين"),
                                QStringLiteral("F3 - إدارة موظفي الكاشير والصلاحيات"), QStringLiteral("/users"),
                                QStringLiteral("F3")));
        entries.push_back(entry(access, QStringLiteral("📊 التقارير والإحصائيات"),
                                QStringLiteral("F4 - مبيعات الوردية والفترات"), QStringLiteral("/reports"),
                                QStringLiteral("F4")));
    }
    entries.push_back(entry(access, QStringLiteral("🍽️ الطاولات"), QStringLiteral("F6 - طلبات الويتر وحسابات الطاولات"),
                            QStringLiteral("/tables"), QStringLiteral("F6")));
    // The restaurant and inventory cards appear only when their flags are set, and carry no
    // function key.
    if (access.restaurantAccess) {
        entries.push_back(entry(access, QStringLiteral("🏭 مخزن المواد الأولية - الشاملة"),
                                QStringLiteral("موردون، مشتريات، وصفات، جرد، هدر، تكلفة الطعام والانحراف"),
                                QStringLiteral("/restaurant")));
    }
    if (access.inventoryAccess) {
        entries.push_back(entry(access, QStringLiteral("📦 مخزن المواد الأولية - العادية"),
                                QStringLiteral("إدارة الأصناف وبنود المصروفات"), QStringLiteral("/inventory/items")));
        entries.push_back(entry(access, QStringLiteral("📥 معاملات المخزن"),
                                QStringLiteral("تسجيل مبيعات ومصروفات ضمن الوردية"),
                                QStringLiteral("/inventory/transactions")));
    }
    entries.push_back(entry(access, QStringLiteral("⚙️ الإعدادات"), QStringLiteral("F5 - اسم الشركة والطباعة"),
                            QStringLiteral("/settings"), QStringLiteral("F5")));
    return entries;
}

QString permissionRefusal(const QString& screenName)
{
    return QStringLiteral("عذراً، ليس لديك صلاحية للوصول إلى شاشة ") + screenName;
}

QString permissionOrShiftRefusal(bool noShift, const QString& screenName)
{
    // The first text when noShift is true, the second otherwise; both end with the screen name.
    return (noShift ? QStringLiteral("الرجاء فتح وردية أولاً قبل فتح شاشة ")
                    : QStringLiteral("ليس لديك صلاحية للوصول إلى شاشة "))
           + screenName;
}

std::optional<KeyOutcome> homeKeyOutcome(int key, const HomeAccess& access)
{
    QString route;
    switch (key) {
    case Qt::Key_F1:
        route = QStringLiteral("/sale");
        break;
    case Qt::Key_F2:
        route = QStringLiteral("/products");
        break;
    case Qt::Key_F3:
        route = QStringLiteral("/users");
        break;
    case Qt::Key_F4:
        route = QStringLiteral("/reports");
        break;
    case Qt::Key_F5:
        route = QStringLiteral("/settings");
        break;
    case Qt::Key_F6:
        route = QStringLiteral("/tables");
        break;
    default:
        // Keys other than F1 to F6 give no outcome.
        return std::nullopt;
    }
    QString refusal = refusalOf(route, access);
    // A refused key yields an empty route with the message; an allowed one yields the route and an
    // empty message.
    if (!refusal.isEmpty())
        return KeyOutcome{{}, std::move(refusal)};
    return KeyOutcome{std::move(route), {}};
}

} // namespace norvelle
