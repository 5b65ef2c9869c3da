#include "services/link/client/scripted_cashier.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/tables/order_panel.h"
#include "screens/tables/table_card.h"
#include "tables_fixture.h"
#include "widgets/product_card.h"

#include <QPushButton>

namespace norvelle::testing {
namespace {

using json = nlohmann::ordered_json;

// The table screens of a client device whose LAN client is linked to a
// scripted main cashier; the device holds table "4".
class TablesOnClientTest : public TablesFixture {
protected:
    void SetUp() override
    {
        table = addTable(u"4"_qs);
        test.preferences->setString(u"device_role"_qs, u"client"_qs);
        test.preferences->setString(u"link_host_ip"_qs, u"127.0.0.1"_qs);
        test.preferences->setInt(u"link_host_port"_qs, cashier.port());
        test.preferences->setString(u"link_access_token"_qs, u"token"_qs);
        test.app->providers().deviceRole.invalidate();
        ASSERT_TRUE(await(test.app->providers().lanLinkClient.read()->reconnectIfConfigured()));
    }

    // Answers the count-th snapshot request (the first follows the hello)
    // with table "4" and these sessions of it.
    void answerSnapshot(size_t count, json sessions)
    {
        const auto request = cashier.waitFor("snapshot_request", count);
        ASSERT_TRUE(request) << "the screen asks for a snapshot first";
        cashier.send({{"type", "snapshot"},
                      {"requestId", request->value("requestId", json())},
                      {"tables", {{{"id", table.toStdString()}, {"number", "4"}, {"seats", 4},
                                   {"status", sessions.empty() ? "available" : "occupied"},
                                   {"updatedAt", "2025-03-01T10:00:00.000"}}}},
                      {"sessions", std::move(sessions)},
                      {"products", json::array()},
                      {"categories", json::array()},
                      {"openShift", nullptr}});
    }

    ScriptedCashier cashier;
    QString table;
};

// A visit opened on another device reaches this one only through the main
// cashier: the tap refreshes the copy before it looks the session up.
TEST_F(TablesOnClientTest, TapJoinsAVisitOpenedOnAnotherDevice)
{
    signIn(kWaiter);
    openShift();
    TablesFloor* floor = openFloor();
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->cards().size(), 1u);
    floor->cards().front()->click();

    answerSnapshot(2, {{{"id", "visit-1"}, {"tableId", table.toStdString()}, {"waiterId", "w2"},
                        {"shiftId", "shift-1"}, {"status", "open"}, {"openedAt", "2025-03-01T10:00:00.000"},
                        {"closedAt", nullptr}}});
    ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables/orders"; }));
    auto* orders = qobject_cast<TableOrdersScreen*>(test.app->router().currentPage());
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->sessionId(), u"visit-1"_qs);
}

// A client's ticket is the main cashier's to print: the request names the
// new lines and their visit, the answer decides the message, and nothing
// goes to a printer of this device.
TEST_F(TablesOnClientTest, SavedLinesPrintOnTheMainCashier)
{
    signIn(kManager);
    openShift();
    TableOrdersScreen* screen = openOrders(table);
    ASSERT_NE(screen, nullptr);
    Q_EMIT screen->productArea()->grid()->card()->tapped(u"tea"_qs);
    Q_EMIT screen->productArea()->grid()->card()->tapped(u"tea"_qs);
    screen->orderPanel()->saveButton()->click();

    answerSnapshot(2, json::array());
    const auto print = cashier.waitFor("print_table_order");
    ASSERT_TRUE(print);
    ASSERT_EQ(sessions().size(), 1u);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(print->value("payload", json()), (json{{"sessionId", sessions().front().id.toStdString()},
                                                     {"itemIds", {lines().front().id.toStdString()}}}));
    cashier.send({{"type", "print_table_order_result"}, {"requestId", print->value("requestId", json())}, {"success", true}});

    ASSERT_TRUE(waitUntil([&] { return snack().currentText() == u"تم حفظ الطلب وطباعته"; }));
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Success);
    EXPECT_TRUE(printers->jobs.empty());
}

} // namespace
} // namespace norvelle::testing
