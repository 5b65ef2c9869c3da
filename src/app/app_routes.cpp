/*
 * Binds each path of the application to a factory that builds its screen when the router asks for
 * it, all over the one AppContext passed in. That context is captured by reference, so it has to
 * outlive every later use of the router's factories. Every factory except the one for
 * /tables/orders ignores the route argument; that one hands the argument to requireRouteArgument
 * to get a TableOrderArgs.
 */
#include "app/app_routes.h"

#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/route_argument.h"
#include "models/table_order_args.h"
#include "screens/home/home_screen.h"
#include "screens/inventory/inventory_items_screen.h"
#include "screens/inventory/inventory_transactions_screen.h"
#include "screens/link/link_pairing_screen.h"
#include "screens/link/qr_link_scanner_screen.h"
#include "screens/login/login_screen.h"
#include "screens/sale/sale_screen.h"
#include "screens/settings/settings_screen.h"
#include "platform/system_file_dialogs.h"
#include "screens/products/products_screen.h"
#include "screens/restaurant/restaurant_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/splash/splash_screen.h"
#include "screens/tables/table_orders_screen.h"
#include "screens/tables/tables_screen.h"
#include "screens/users/users_screen.h"

namespace norvelle {

void registerAppRoutes(AppRouter& router, AppContext& context)
{
    const QString home = QStringLiteral("/home");
    const QString login = QStringLiteral("/login");
    // Each factory captures only the context and returns a new screen every time the router calls
    // it, so no screen is kept between visits.
    router.addRoute(QStringLiteral("/splash"), [&context](const std::any&) { return std::make_unique<SplashScreen>(context); });
    router.addRoute(login, [&context](const std::any&) { return std::make_unique<LoginScreen>(context); });
    router.addRoute(home, [&context](const std::any&) { return std::make_unique<HomeScreen>(context); });
    router.addRoute(QStringLiteral("/sale"), [&context](const std::any&) { return std::make_unique<SaleScreen>(context); });
    router.addRoute(QStringLiteral("/products"),
                    [&context](const std::any&) { return std::make_unique<ProductsScreen>(context); });
    router.addRoute(QStringLiteral("/users"), [&context](const std::any&) { return std::make_unique<UsersScreen>(context); });
    router.addRoute(QStringLiteral("/reports"), [&context](const std::any&) { return std::make_unique<ReportsScreen>(context); });
    // Each settings screen built gets its own SystemFileDialogs, passed as a shared pointer
    // alongside the context.
    router.addRoute(QStringLiteral("/settings"), [&context](const std::any&) {
        return std::make_unique<SettingsScreen>(context, std::make_shared<SystemFileDialogs>());
    });
    router.addRoute(QStringLiteral("/tables"), [&context](const std::any&) { return std::make_unique<TablesScreen>(context); });
    // The only route whose argument is read: it must carry a TableOrderArgs, and the string is the
    // name requireRouteArgument is given for that type.
    router.addRoute(QStringLiteral("/tables/orders"), [&context](const std::any& argument) {
        return std::make_unique<TableOrdersScreen>(context, requireRouteArgument<TableOrderArgs>(argument, "TableOrderArgs"));
    });
    router.addRoute(QStringLiteral("/link-pairing"),
                    [&context](const std::any&) { return std::make_unique<LinkPairingScreen>(context); });
    router.addRoute(QStringLiteral("/link-qr-scan"),
                    [&context](const std::any&) { return std::make_unique<QrLinkScannerScreen>(context); });
    router.addRoute(QStringLiteral("/restaurant"),
                    [&context](const std::any&) { return std::make_unique<RestaurantScreen>(context); });
    router.addRoute(QStringLiteral("/inventory/items"),
                    [&context](const std::any&) { return std::make_unique<InventoryItemsScreen>(context); });
    router.addRoute(QStringLiteral("/inventory/transactions"),
                    [&context](const std::any&) { return std::make_unique<InventoryTransactionsScreen>(context); });
}

} // namespace norvelle
