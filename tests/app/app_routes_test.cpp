/*
 * Checks that the application's router maps each path to the right screen. A fixture starts a test
 * app and holds its router, and each test moves with go or push and then inspects currentPage
 * through qobject_cast. Paths that take no argument must open their screen class. The table-orders
 * path opens only when given a TableOrderArgs; any other argument, including an empty std::any,
 * gives a NotFoundPage while currentPath still reports the path that was asked for.
 */
#include "app/app_routes.h"
#include "support/test_app.h"

#include "ui/app_router.h"
#include "ui/not_found_page.h"
#include "screens/home/home_screen.h"
#include "screens/inventory/inventory_items_screen.h"
#include "screens/inventory/inventory_transactions_screen.h"
#include "screens/link/link_pairing_screen.h"
#include "screens/link/qr_link_scanner_screen.h"
#include "screens/sale/sale_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/products/products_screen.h"
#include "screens/restaurant/restaurant_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/tables/table_orders_screen.h"
#include "screens/tables/tables_screen.h"
#include "screens/users/users_screen.h"
#include "models/table_order_args.h"

#include <gtest/gtest.h>
#include <optional>

using norvelle::AppRouter;
using norvelle::NotFoundPage;
using norvelle::TableOrderArgs;

namespace {

class AppRoutesTest : public ::testing::Test {
protected:
    norvelle::testing::TestApp m_test;
    // The reference points into m_test's app, so m_test must stay declared first: members are
    // initialised in declaration order, and swapping them would bind the reference through an app
    // not yet built.
    AppRouter& m_router = m_test.app->router();
};

// Each go replaces the current page, and the cast yields null for any other page class, so one
// wrong mapping fails only its own expectation.
TEST_F(AppRoutesTest, EveryRouteWithoutArgumentOpens)
{
    m_router.go(u"/restaurant"_qs);
    EXPECT_NE(qobject_cast<norvelle::RestaurantScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/link-pairing"_qs);
    EXPECT_NE(qobject_cast<norvelle::LinkPairingScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/link-qr-scan"_qs);
    EXPECT_NE(qobject_cast<norvelle::QrLinkScannerScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/home"_qs);
    EXPECT_NE(qobject_cast<norvelle::HomeScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/sale"_qs);
    EXPECT_NE(qobject_cast<norvelle::SaleScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/settings"_qs);
    EXPECT_NE(qobject_cast<norvelle::SettingsScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/products"_qs);
    EXPECT_NE(qobject_cast<norvelle::ProductsScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/users"_qs);
    EXPECT_NE(qobject_cast<norvelle::UsersScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/reports"_qs);
    EXPECT_NE(qobject_cast<norvelle::ReportsScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/inventory/items"_qs);
    EXPECT_NE(qobject_cast<norvelle::InventoryItemsScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/inventory/transactions"_qs);
    EXPECT_NE(qobject_cast<norvelle::InventoryTransactionsScreen*>(m_router.currentPage()), nullptr);
    m_router.go(u"/tables"_qs);
    EXPECT_NE(qobject_cast<norvelle::TablesScreen*>(m_router.currentPage()), nullptr);
}

TEST_F(AppRoutesTest, TableOrdersNeedTheirArguments)
{
    const QString path = QStringLiteral("/tables/orders");

    // A missing session id (std::nullopt) is still an accepted argument; only the table id is
    // required.
    m_router.go(path, TableOrderArgs{QStringLiteral("table-7"), std::nullopt});
    EXPECT_NE(qobject_cast<norvelle::TableOrdersScreen*>(m_router.currentPage()), nullptr);

    // Uses push rather than go and checks that the screen took its session id from the arguments
    // it was given.
    m_router.push(path, TableOrderArgs{QStringLiteral("table-7"), QStringLiteral("session-1")});
    const auto* orders = qobject_cast<norvelle::TableOrdersScreen*>(m_router.currentPage());
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->sessionId(), QStringLiteral("session-1"));

    // Two wrong payloads, an empty std::any and a bare string holding a valid table id but of the
    // wrong type, must both fall back to the not-found page.
    for (const std::any& wrong : {std::any(), std::any(QStringLiteral("table-7"))}) {
        m_router.go(path, wrong);
        EXPECT_NE(qobject_cast<NotFoundPage*>(m_router.currentPage()), nullptr);
        // Even on failure the router keeps the requested path rather than some path of its own.
        EXPECT_EQ(m_router.currentPath(), path);
    }
}

} // namespace
