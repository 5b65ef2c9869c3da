#include "app/app_routes.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "app/placeholder_screen.h"
#include "app/route_argument.h"
#include "models/table_order_args.h"
#include "screens/login/login_screen.h"
#include "screens/splash/splash_screen.h"

namespace norvelle {

namespace {

using Slot = PlaceholderScreen::StatusBarSlot;

// A placeholder route: takes no argument. Replaced route by route as the screens arrive.
AppRouter::PageFactory placeholder(const QString& title, Slot slot)
{
    return [title, slot](const std::any&) { return std::make_unique<PlaceholderScreen>(title, slot); };
}

} // namespace

void registerAppRoutes(AppRouter& router, AppContext& context)
{
    router.addRoute(QStringLiteral("/splash"), [&context](const std::any&) { return std::make_unique<SplashScreen>(context); });
    router.addRoute(QStringLiteral("/login"), [&context](const std::any&) { return std::make_unique<LoginScreen>(context); });
    router.addRoute(QStringLiteral("/home"), placeholder(QStringLiteral("الرئيسية"), Slot::Reserved));
    router.addRoute(QStringLiteral("/sale"), placeholder(QStringLiteral("نقطة البيع"), Slot::Reserved));
    router.addRoute(QStringLiteral("/products"), placeholder(QStringLiteral("المنتجات"), Slot::Reserved));
    router.addRoute(QStringLiteral("/users"), placeholder(QStringLiteral("المستخدمون"), Slot::Reserved));
    router.addRoute(QStringLiteral("/reports"), placeholder(QStringLiteral("التقارير"), Slot::Reserved));
    router.addRoute(QStringLiteral("/settings"), placeholder(QStringLiteral("الإعدادات"), Slot::Reserved));
    router.addRoute(QStringLiteral("/tables"), placeholder(QStringLiteral("الطاولات"), Slot::Reserved));
    router.addRoute(QStringLiteral("/tables/orders"), [](const std::any& argument) {
        requireRouteArgument<TableOrderArgs>(argument, "TableOrderArgs");
        return std::make_unique<PlaceholderScreen>(QStringLiteral("طلبات الطاولة"), Slot::Reserved);
    });
    router.addRoute(QStringLiteral("/link-pairing"), placeholder(QStringLiteral("ربط الجهاز بالكاشير الرئيسي"), Slot::None));
    router.addRoute(QStringLiteral("/link-qr-scan"), placeholder(QStringLiteral("مسح رمز الربط"), Slot::None));
    router.addRoute(QStringLiteral("/restaurant"), placeholder(QStringLiteral("إدارة مخزون المطعم"), Slot::Reserved));
    router.addRoute(QStringLiteral("/inventory/items"), placeholder(QStringLiteral("أصناف المواد الخام"), Slot::Reserved));
    router.addRoute(QStringLiteral("/inventory/transactions"),
                    placeholder(QStringLiteral("حركات المواد الخام"), Slot::Reserved));
}

} // namespace norvelle
