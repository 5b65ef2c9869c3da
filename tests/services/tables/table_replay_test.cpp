/*
 * Tests of the main cashier's applyRemoteAction, which takes an action name and a JSON payload
 * from a client and writes tables, sessions and order lines under the client's ids. Each test
 * drives the host through replay and reads the rows back. state() snapshots all three tables at
 * once, so a test can prove that a replay wrote nothing. The cases cover replays after a close, a
 * line id reused in another session, two devices opening one table, unknown references that are
 * silently dropped, and malformed payloads, which throw before any write.
 */
#include "services/tables/tables_fixture.h"

using namespace norvelle;
using namespace norvelle::testing;
using json = nlohmann::ordered_json;

namespace {

class TableReplay : public TablesFixture {
protected:
    void replay(const QString& action, json payload)
    {
        // Each action is awaited to completion, so a state() or line() read right after sees its
        // writes; the fixture's products give the prices.
        await(host.applyRemoteAction(action, std::move(payload), products));
    }

    // Every row the replays could touch.
    struct State {
        std::vector<LocalTable> tables;
        std::vector<LocalTableSession> sessions;
        std::vector<LocalTableOrderItem> items;
        // The defaulted comparison covers every row and field of all three tables, so one extra
        // row or one changed status makes two snapshots unequal.
        bool operator==(const State&) const = default;
    };
    State state()
    {
        return {await(db.get(db::select(db.localTables()))), await(db.get(db::select(db.localTableSessions()))),
                await(db.get(db::select(db.localTableOrderItems())))};
    }

    TableService& host = cashier();
};

TEST_F(TableReplay, ActionsFromAClientWriteTheirRowsWithTheClientsIdsAndTheHostsPrices)
{
    replay(u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "rice"}, {"quantity", 2},
                            {"employeeId", "w-1"}});
    replay(u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 1.5},
                            {"employeeId", "w-1"}});
    replay(u"update_qty"_qs, {{"id", "l-1"}, {"quantity", 3}});
    // A null employeeId is accepted for a cancel and is stored as no employee, as checked below.
    replay(u"cancel_item"_qs, {{"id", "l-2"}, {"employeeId", nullptr}});

    EXPECT_EQ(session(u"s-1"_qs)->waiterId, u"w-1"_qs);
    EXPECT_EQ(table(u"table-1"_qs).status, u"occupied"_qs);
    EXPECT_EQ(line(u"l-1"_qs)->quantity, 3.0);
    // The payloads carry no price: the line's 12.5 is the host's price for rice, taken from
    // products when the add is replayed.
    EXPECT_EQ(line(u"l-1"_qs)->unitPrice, 12.5);
    EXPECT_EQ(line(u"l-2"_qs)->status, u"cancelled"_qs);
    EXPECT_EQ(line(u"l-2"_qs)->cancelledByEmployeeId, std::nullopt);

    // A quantity of 0 cancels; a replayed add of the same line revives it in
    // its open session.
    replay(u"update_qty"_qs, {{"id", "l-1"}, {"quantity", 0}});
    EXPECT_EQ(line(u"l-1"_qs)->status, u"cancelled"_qs);
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "rice"}, {"quantity", 1},
                            {"employeeId", "w-2"}});
    // The revived line takes the new add's quantity of 1, not the 3 it held before it was
    // cancelled.
    EXPECT_EQ(line(u"l-1"_qs)->status, u"active"_qs);
    EXPECT_EQ(line(u"l-1"_qs)->quantity, 1.0);
}

TEST_F(TableReplay, ReplaysAfterTheCloseChangeNothing)
{
    replay(u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 2},
                            {"employeeId", "w-1"}});
    replay(u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-1"}, {"productId", "soup"}, {"quantity", 1},
                            {"employeeId", "w-1"}});
    replay(u"cancel_item"_qs, {{"id", "l-2"}, {"employeeId", "w-1"}});
    // The close turns the session into a sale; everything below must leave the rows exactly as
    // this snapshot holds them.
    ASSERT_TRUE(closeCash(host, u"s-1"_qs).success);
    const State closed = state();

    // Every action of the session sent again, as a client that reconnects
    // with a queue would.
    const std::vector<std::pair<QString, json>> replays = {
        {u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}}},
        {u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 9}, {"employeeId", "w-1"}}},
        {u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-1"}, {"productId", "soup"}, {"quantity", 1}, {"employeeId", "w-1"}}},
        {u"add_item"_qs, {{"id", "l-3"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 1}, {"employeeId", "w-1"}}},
        {u"update_qty"_qs, {{"id", "l-1"}, {"quantity", 5}}},
        {u"update_qty"_qs, {{"id", "l-1"}, {"quantity", 0}}},
        {u"cancel_item"_qs, {{"id", "l-1"}, {"employeeId", "w-1"}}},
    };
    // Each replay is checked on its own, so a failure names the one action that wrote. The list
    // includes new quantities (9, 5, 0) and a new line l-3, all of which must be ignored once the
    // session has a sale.
    for (const auto& [action, payload] : replays) {
        replay(action, payload);
        EXPECT_EQ(state(), closed) << action.toStdString() << " " << payload.dump();
    }
    // Replays after the close record no second sale.
    EXPECT_EQ(salesOfSession(u"s-1"_qs).size(), 1u);
}

TEST_F(TableReplay, ALineIdOfAnotherSessionIsNeverTakenOver)
{
    replay(u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    replay(u"open_session"_qs, {{"id", "s-2"}, {"tableId", "table-2"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 1},
                            {"employeeId", "w-1"}});
    // This cancel has no employeeId and is still accepted. An add without one is rejected in the
    // malformed-field test below.
    replay(u"cancel_item"_qs, {{"id", "l-1"}});
    const State before = state();
    // l-1 is cancelled in s-1. An add under the same id revives a line only in its own session, so
    // this add must neither revive it nor move it into s-2.
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-2"}, {"productId", "tea"}, {"quantity", 1},
                            {"employeeId", "w-1"}});
    EXPECT_EQ(state(), before);
}

TEST_F(TableReplay, ASecondDevicesOpeningOfAnOpenTableJoinsItsBillWithEveryLine)
{
    // Two devices opened table 1 before this main cashier heard of either.
    replay(u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 2},
                            {"employeeId", "w-1"}});
    // table-1 already has s-1 open, so this opening joins s-1 instead of giving the table a second
    // bill.
    replay(u"open_session"_qs, {{"id", "s-2"}, {"tableId", "table-1"}, {"waiterId", "w-2"}, {"shiftId", "shift-1"}});
    // Lines sent for the joined session land in s-1, as the checks below show, and a later update
    // still finds them by id.
    replay(u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-2"}, {"productId", "tea"}, {"quantity", 7},
                            {"employeeId", "w-2"}});
    replay(u"add_item"_qs, {{"id", "l-3"}, {"sessionId", "s-2"}, {"productId", "soup"}, {"quantity", 1},
                            {"employeeId", "w-2"}});
    replay(u"update_qty"_qs, {{"id", "l-3"}, {"quantity", 2}});
    // The second opening, sent again by a device that reconnects, changes nothing more.
    replay(u"open_session"_qs, {{"id", "s-2"}, {"tableId", "table-1"}, {"waiterId", "w-2"}, {"shiftId", "shift-1"}});

    // The first session stays the table's; the second is kept closed without
    // a sale, and its lines are the first one's.
    EXPECT_EQ(session(u"s-1"_qs)->status, u"open"_qs);
    const auto joined = session(u"s-2"_qs);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->status, u"closed"_qs);
    EXPECT_TRUE(joined->closedAt.has_value());
    EXPECT_EQ(joined->saleEventId, std::nullopt);
    for (const char* id : {"l-1", "l-2", "l-3"})
        EXPECT_EQ(line(QString::fromLatin1(id))->sessionId, u"s-1"_qs) << id;
    EXPECT_EQ(line(u"l-3"_qs)->quantity, 2.0);

    // Closing the joined session is refused; closing the table's sells every line once.
    EXPECT_EQ(closeCash(host, u"s-2"_qs), TableCloseResult::noSuchSession());
    const TableCloseResult closed = closeCash(host, u"s-1"_qs);
    ASSERT_TRUE(closed.success);
    const auto sales = salesOfSession(u"s-1"_qs);
    ASSERT_EQ(sales.size(), 1u);
    // Tea is 2 + 7 = 9 at 5.0 and soup is 2 at 8.0, which gives 45 + 16 = 61 in a single sale.
    EXPECT_EQ(sales[0].totalAmount, 9 * 5.0 + 2 * 8.0);
    EXPECT_TRUE(salesOfSession(u"s-2"_qs).empty());
    EXPECT_EQ(table(u"table-1"_qs).status, u"available"_qs);

    // A line that comes for the joined session after the table closed still
    // reaches a bill: the joined session opens again.
    replay(u"add_item"_qs, {{"id", "l-4"}, {"sessionId", "s-2"}, {"productId", "tea"}, {"quantity", 1},
                            {"employeeId", "w-2"}});
    // s-2 has no sale, so a line for it reopens it and the line stays in s-2. The table becomes
    // occupied again.
    EXPECT_EQ(session(u"s-2"_qs)->status, u"open"_qs);
    EXPECT_EQ(session(u"s-2"_qs)->closedAt, std::nullopt);
    EXPECT_EQ(line(u"l-4"_qs)->sessionId, u"s-2"_qs);
    EXPECT_EQ(table(u"table-1"_qs).status, u"occupied"_qs);
    // A line for a session closed into a sale is still not written.
    replay(u"add_item"_qs, {{"id", "l-5"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 1},
                            {"employeeId", "w-1"}});
    // s-1 has a sale event, which keeps it closed for good. Unlike s-2, a late line for it is not
    // written at all.
    EXPECT_FALSE(line(u"l-5"_qs));
}

TEST_F(TableReplay, UnknownTablesProductsAndActionsAreDropped)
{
    replay(u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    const State before = state();
    // None of these throws: each is dropped quietly. An unknown action name, close_session
    // included, is not replayed, and a second opening of the open session keeps its first waiter.
    const std::vector<std::pair<QString, json>> dropped = {
        {u"open_session"_qs, {{"id", "s-9"}, {"tableId", "no-such-table"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}}},
        // The table's own open session, opened again.
        {u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-2"}, {"shiftId", "shift-1"}}},
        // An unknown product drops the action before its other fields are read.
        {u"add_item"_qs, {{"productId", "no-such-product"}}},
        {u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "no-such-session"}, {"productId", "tea"}, {"quantity", 1}, {"employeeId", "w-1"}}},
        {u"update_qty"_qs, {{"id", "no-such-line"}, {"quantity", 2}}},
        {u"close_session"_qs, {{"id", "s-1"}}},
        {u""_qs, json::object()},
    };
    for (const auto& [action, payload] : dropped) {
        replay(action, payload);
        // Compared after every single replay, so the failure message names the action that changed
        // something.
        EXPECT_EQ(state(), before) << action.toStdString() << " " << payload.dump();
    }
}

TEST_F(TableReplay, AMissingOrMistypedFieldStopsTheReplayBeforeAnyWrite)
{
    replay(u"open_session"_qs, {{"id", "s-1"}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}});
    replay(u"add_item"_qs, {{"id", "l-1"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 1},
                            {"employeeId", "w-1"}});
    const State before = state();
    // Missing fields, wrong JSON types (a number id, a string quantity, a null quantity) and an
    // array payload all throw. A product id of the wrong type throws, while an unknown product id
    // is only dropped.
    const std::vector<std::pair<QString, json>> malformed = {
        {u"open_session"_qs, {{"tableId", "table-2"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}}},
        {u"open_session"_qs, {{"id", 5}, {"tableId", "table-2"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}}},
        {u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", "2"}, {"employeeId", "w-1"}}},
        {u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-1"}, {"productId", "tea"}, {"quantity", 1}}},
        {u"add_item"_qs, {{"id", "l-2"}, {"sessionId", "s-1"}, {"productId", 7}, {"quantity", 1}, {"employeeId", "w-1"}}},
        {u"update_qty"_qs, {{"id", "l-1"}}},
        {u"update_qty"_qs, {{"id", "l-1"}, {"quantity", nullptr}}},
        {u"cancel_item"_qs, {{"employeeId", "w-1"}}},
        {u"cancel_item"_qs, {{"id", "l-1"}, {"employeeId", 3}}},
        {u"cancel_item"_qs, json::array({"l-1"})},
    };
    for (const auto& [action, payload] : malformed) {
        EXPECT_THROW(replay(action, payload), TableActionError) << action.toStdString() << " " << payload.dump();
        // Besides throwing, each replay must leave all three tables exactly as they were.
        EXPECT_EQ(state(), before) << action.toStdString() << " " << payload.dump();
    }
}

} // namespace
