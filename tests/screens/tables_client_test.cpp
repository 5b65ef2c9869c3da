#include "services/link/client/scripted_cashier.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/tables/close_table_dialog.h"
#include "screens/tables/order_panel.h"
#include "screens/tables/table_card.h"
#include "tables_fixture.h"
#include "ui/progress_button.h"
#include "util/bidi_text.h"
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

// A client's closing is the main cashier's: the invoice prints there, and
// the device does not claim it printed it.
TEST_F(TablesOnClientTest, AClosedTableSaysItsInvoicePrintsOnTheMainCashier)
{
    signIn(kManager);
    openShift();
    const QString visit = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs)).id;
    await(tables().addOrderItem(visit, LocalProduct{.id = u"tea"_qs, .price = 2.5}, 1, u"w1"_qs));
    TableOrdersScreen* screen = openOrders(table, visit);
    ASSERT_TRUE(waitUntil([&] { return screen->savedLines().size() == 1; }));
    screen->orderPanel()->closeButton()->click();
    CloseTableDialog* closing = openDialog<CloseTableDialog>();
    ASSERT_NE(closing, nullptr);
    closing->confirmButton()->click();

    const auto close = cashier.waitFor("close_session");
    ASSERT_TRUE(close);
    cashier.send({{"type", "close_session_result"}, {"requestId", close->value("requestId", json())},
                  {"success", true}, {"invoiceNumber", "POS-H-7"}});
    ASSERT_TRUE(waitUntil([&] { return test.app->router().currentPath() == u"/tables"; }));
    EXPECT_EQ(snack().currentText(), u"تم إغلاق حساب الطاولة، والفاتورة "_qs + isolateLeftToRight(u"#POS-H-7"_qs)
                                         + u" تُطبع على جهاز الكاشير الرئيسي"_qs);
    EXPECT_TRUE(printers->jobs.empty());
}

// A visit this device opened before it heard of the one the main cashier
// already had: the main cashier joins it to that one, and the screen shows
// the table's visit with every line.
TEST_F(TablesOnClientTest, AVisitJoinedToTheTablesOtherVisitShowsThatVisit)
{
    signIn(kManager);
    openShift();
    const QString mine = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs)).id;
    LocalProduct tea;
    tea.id = u"tea"_qs;
    tea.price = 2.5;
    await(tables().addOrderItem(mine, tea, 7, u"w1"_qs));
    const std::string lineId = lines().front().id.toStdString();
    TableOrdersScreen* screen = openOrders(table, mine);
    ASSERT_TRUE(waitUntil([&] { return screen->savedLines().size() == 1; }));

    const auto sessionRow = [&](const std::string& id, const char* status) {
        return json{{"id", id}, {"tableId", table.toStdString()}, {"waiterId", "w2"}, {"shiftId", "shift-1"},
                    {"status", status}, {"openedAt", "2025-03-01T10:00:00.000"}, {"closedAt", nullptr}};
    };
    const auto lineRow = [](const std::string& id, double quantity) {
        return json{{"id", id}, {"sessionId", "visit-1"}, {"productId", "tea"}, {"quantity", quantity},
                    {"unitPrice", 2.5}, {"status", "active"}, {"addedByEmployeeId", "w1"}};
    };
    cashier.send({{"type", "table_state"},
                  {"tables", {{{"id", table.toStdString()}, {"number", "4"}, {"seats", 4}, {"status", "occupied"}}}},
                  {"sessions", {sessionRow("visit-1", "open"), sessionRow(mine.toStdString(), "closed")}},
                  {"openShift", {{"id", "shift-1"}, {"employeeId", "w1"}, {"openedAt", "2025-03-01T08:00:00.000"}}}});
    cashier.send({{"type", "session_items"}, {"sessionId", "visit-1"}, {"items", {lineRow("first", 2), lineRow(lineId, 7)}}});

    ASSERT_TRUE(waitUntil([&] { return screen->sessionId() == u"visit-1"_qs && screen->savedLines().size() == 2; }));
    EXPECT_EQ(screen->total(), 9 * 2.5);
    for (const LocalTableSession& session : sessions())
        EXPECT_EQ(session.status, session.id == u"visit-1" ? u"open"_qs : u"closed"_qs) << session.id.toStdString();
}

} // namespace
} // namespace norvelle::testing
