/*
 * Tests of the table service acting as the main cashier on the fixture's database. They cover
 * opening sessions, adding, changing and cancelling lines, toggling reservations, adding tables,
 * and closing a session into one sale. Several tests make two services on the same database and
 * start two coroutines before awaiting either, to check that concurrent opens or closes leave one
 * session or one sale. A failed close is checked against snapshots of the session, its lines and
 * the table taken before it. The lines helper gives each line a predictable id from a running
 * counter.
 */
#include "services/tables/tables_fixture.h"

#include <cmath>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// The exact error texts a close returns for an unknown or closed session and for a session without
// active lines; the results must match them verbatim.
const QString kNoSuchSession = u"الجلسة غير موجودة أو مغلقة بالفعل"_qs;
const QString kNoActiveLines = u"لا توجد طلبات نشطة لإغلاق حساب هذه الطاولة"_qs;

class TableServiceTest : public TablesFixture {
protected:
    // An open session on table-1 with the given lines (product, quantity),
    // added by the waiter; the lines' ids in order.
    std::vector<QString> lines(TableService& service, const QString& sessionId,
                               const std::vector<std::pair<LocalProduct, double>>& wanted)
    {
        std::vector<QString> ids;
        for (const auto& [product, quantity] : wanted) {
            // Ids run line-1, line-2 and so on across the whole test, so they never repeat, even
            // when rows are deleted between cases or another service adds the line.
            const QString id = u"line-%1"_qs.arg(++m_lines);
            await(service.addOrderItem(sessionId, product, quantity, u"waiter-1"_qs, id));
            ids.push_back(id);
        }
        return ids;
    }

    // The running count behind the line ids; it is never reset within a test.
    int m_lines = 0;
};

TEST_F(TableServiceTest, AClosedTableBecomesOneSaleOfItsActiveLinesCreditedToItsWaiter)
{
    TableService& service = cashier();
    const LocalTableSession opened = await(service.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    EXPECT_EQ(table(u"table-1"_qs).status, u"occupied"_qs);
    // Tea 2, rice 1 and soup 3; rice then goes to 2 and the soup is cancelled, so only tea and
    // rice reach the sale.
    const auto ids = lines(service, opened.id, {{tea, 2}, {rice, 1}, {soup, 3}});
    await(service.updateOrderItemQuantity(ids[1], 2));
    await(service.cancelOrderItem(ids[2], u"manager-9"_qs));

    // Another user closes it; the sale still goes to the waiter.
    const TableCloseResult result = closeCash(service, opened.id, 5.0);

    ASSERT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
    const auto sold = salesOfSession(opened.id);
    ASSERT_EQ(sold.size(), 1u);
    const LocalSaleEvent& event = sold.front();
    EXPECT_EQ(result.saleResult, SaleResult::recorded(event.invoiceNumber));
    // The sale is credited to the waiter who opened the session, not to whoever closed it.
    EXPECT_EQ(event.employeeId, u"waiter-1"_qs);
    EXPECT_EQ(event.tableId, u"table-1"_qs);
    EXPECT_EQ(event.shiftId, u"shift-1"_qs);
    EXPECT_EQ(event.currencyCode, u"SDG"_qs);
    EXPECT_EQ(event.exchangeRate, 1.0);
    // 2 × 5.0 + 2 × 12.5 − 5.0 = 30: the cancelled soup is left out and the discount is taken off
    // the total.
    EXPECT_DOUBLE_EQ(event.totalAmount, 2 * 5.0 + 2 * 12.5 - 5.0);
    std::vector<std::tuple<QString, double, double>> items;
    for (const LocalSaleItem& item : itemsOfSale(event.eventId))
        items.emplace_back(item.productId, item.quantity, item.unitPrice);
    // Sorted because the order of the sale's items is not fixed; the comparison is by product,
    // quantity and price.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::tuple<QString, double, double>>{{u"rice"_qs, 2, 12.5}, {u"tea"_qs, 2, 5.0}}));

    const LocalTableSession closed = session(opened.id).value();
    EXPECT_EQ(closed.status, u"closed"_qs);
    EXPECT_EQ(closed.saleEventId, event.eventId);
    EXPECT_EQ(closed.paymentMethod, u"cash"_qs);
    EXPECT_EQ(closed.discountAmount, 5.0);
    EXPECT_TRUE(closed.closedAt.has_value());
    EXPECT_EQ(table(u"table-1"_qs).status, u"available"_qs);
    // The lines keep their status.
    EXPECT_EQ(line(ids[0])->status, u"active"_qs);
    EXPECT_EQ(line(ids[2])->status, u"cancelled"_qs);
    EXPECT_EQ(line(ids[2])->cancelledByEmployeeId, u"manager-9"_qs);
}

TEST_F(TableServiceTest, TwoClosesOfOneSessionAtOnceRecordOneSaleAndBothAnswerItsInvoice)
{
    // Two devices: the same database, two services.
    TableService& first = cashier();
    TableService& second = cashier();
    const LocalTableSession opened = await(first.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    lines(first, opened.id, {{tea, 1}});

    // Both closes start before either is awaited, so they run against the same open session at the
    // same time.
    auto both = [&]() -> QCoro::Task<std::pair<TableCloseResult, TableCloseResult>> {
        auto a = first.closeSession(opened.id, u"cash"_qs, 0, std::nullopt, std::nullopt, products);
        auto b = second.closeSession(opened.id, u"cash"_qs, 0, std::nullopt, std::nullopt, products);
        TableCloseResult ra = co_await std::move(a);
        TableCloseResult rb = co_await std::move(b);
        co_return std::pair{ra, rb};
    };
    const auto [a, b] = await(both());

    ASSERT_EQ(salesOfSession(opened.id).size(), 1u);
    EXPECT_EQ(count(db.localSaleEvents()), 1u);
    const QString invoice = salesOfSession(opened.id).front().invoiceNumber;
    EXPECT_TRUE(a.success);
    EXPECT_TRUE(b.success);
    // The close that did not record the sale still succeeds and answers with the invoice of the
    // one that did.
    EXPECT_EQ(a.saleResult->invoiceNumber, invoice);
    EXPECT_EQ(b.saleResult->invoiceNumber, invoice);
    EXPECT_EQ(session(opened.id)->saleEventId, salesOfSession(opened.id).front().eventId);

    // And a close repeated later (a lost answer) records nothing either.
    const TableCloseResult again = closeCash(first, opened.id);
    EXPECT_EQ(again, TableCloseResult::closed(SaleResult::recorded(invoice)));
    EXPECT_EQ(count(db.localSaleEvents()), 1u);
}

TEST_F(TableServiceTest, ALineAddedWhileTheTableClosesIsSoldOrNotWrittenNeverLost)
{
    TableService& service = cashier();
    const LocalTableSession opened = await(service.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    lines(service, opened.id, {{tea, 1}});

    // The close starts first, but the add is awaited first, so the line may land before or after
    // the close reads the session's lines.
    auto race = [&]() -> QCoro::Task<TableCloseResult> {
        auto closing = service.closeSession(opened.id, u"cash"_qs, 0, std::nullopt, std::nullopt, products);
        auto adding = service.addOrderItem(opened.id, rice, 2, u"waiter-2"_qs, u"late-line"_qs);
        co_await std::move(adding);
        co_return co_await std::move(closing);
    };
    const TableCloseResult result = await(race());

    ASSERT_TRUE(result.success);
    const auto sold = salesOfSession(opened.id);
    ASSERT_EQ(sold.size(), 1u);
    // Whatever the interleaving, the sale holds exactly the session's active lines.
    auto& items = db.localTableOrderItems();
    const auto active = await(db.get(db::select(items).where(items.sessionId.equals(opened.id) &&
                                                             items.status.equals(u"active"_qs))));
    // Either way, the sale matches the session's active lines in count and total: 5.0 without the
    // late line, or 5.0 + 2 × 12.5 with it.
    EXPECT_EQ(itemsOfSale(sold.front().eventId).size(), active.size());
    double activeTotal = 0;
    for (const auto& l : active)
        activeTotal += l.quantity * l.unitPrice;
    EXPECT_DOUBLE_EQ(sold.front().totalAmount, activeTotal);
}

TEST_F(TableServiceTest, AFailedCloseLeavesTheSessionItsLinesAndTheTableAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<QString(TableService&)> prepare; // gives the session id to close
        double discount;
        QString error;
        // Validation failures such as a bad discount or no open shift return a result holding a
        // sale result even though success is false. An unknown session or one without active lines
        // returns none.
        bool carriesSaleResult;
    };
    const std::vector<Case> cases = {
        {"unknown session", [](TableService&) { return u"no-such-session"_qs; }, 0, kNoSuchSession, false},
        {"every line cancelled",
         [&](TableService& s) {
             const auto opened = await(s.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
             await(s.cancelOrderItem(lines(s, opened.id, {{tea, 1}}).front()));
             return opened.id;
         },
         0, kNoActiveLines, false},
        {"negative discount",
         [&](TableService& s) {
             const auto opened = await(s.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
             lines(s, opened.id, {{tea, 1}});
             return opened.id;
         },
         -1, u"قيمة الخصم غير صالحة"_qs, true},
        {"discount not a number",
         [&](TableService& s) {
             const auto opened = await(s.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
             lines(s, opened.id, {{tea, 1}});
             return opened.id;
         },
         std::nan(""), u"قيمة الخصم غير صالحة"_qs, true},
        {"no open shift",
         [&](TableService& s) {
             const auto opened = await(s.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
             lines(s, opened.id, {{tea, 1}});
             // Closing the shift the session belongs to makes the close fail with the
             // no-open-shift error.
             markClosed(u"shift-1"_qs);
             return opened.id;
         },
         0, u"Exception: لا توجد وردية مفتوحة. الرجاء فتح وردية أولاً."_qs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& sessions = db.localTableSessions();
        auto& items = db.localTableOrderItems();
        // All sessions and lines are deleted so that each case starts from its own fresh session
        // on table-1.
        await(db.deleteWhere(sessions, sessions.id.isNotNull()));
        await(db.deleteWhere(items, items.id.isNotNull()));
        TableService& service = cashier();
        const QString sessionId = c.prepare(service);
        // Snapshots taken before the close; a failed close must leave every one of them equal.
        const auto sessionBefore = session(sessionId);
        const auto linesBefore = await(db.get(db::select(items)));
        const LocalTable tableBefore = table(u"table-1"_qs);

        const TableCloseResult result = closeCash(service, sessionId, c.discount);

        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.saleResult.has_value(), c.carriesSaleResult);
        EXPECT_EQ(count(db.localSaleEvents()), 0u);
        EXPECT_EQ(session(sessionId), sessionBefore);
        EXPECT_EQ(await(db.get(db::select(items))), linesBefore);
        EXPECT_EQ(table(u"table-1"_qs), tableBefore);
    }
}

TEST_F(TableServiceTest, TwoOpeningsOfOneFreeTableAtOnceGiveOneSession)
{
    TableService& first = cashier();
    TableService& second = cashier();
    auto both = [&]() -> QCoro::Task<std::pair<LocalTableSession, LocalTableSession>> {
        // Two different session ids for one free table, opened at the same time.
        auto a = first.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs, u"session-a"_qs);
        auto b = second.openSession(u"table-1"_qs, u"waiter-2"_qs, u"shift-1"_qs, u"session-b"_qs);
        LocalTableSession sa = co_await std::move(a);
        LocalTableSession sb = co_await std::move(b);
        co_return std::pair{sa, sb};
    };
    const auto [a, b] = await(both());

    // Both calls return the same session, whichever id won, and only one row is written.
    EXPECT_EQ(a, b);
    EXPECT_EQ(count(db.localTableSessions()), 1u);
    EXPECT_EQ(a.status, u"open"_qs);
}

TEST_F(TableServiceTest, AReservedTableOpensAsOccupiedAndIsAvailableAfterClosing)
{
    TableService& service = cashier();
    ASSERT_TRUE(await(service.toggleReservation(u"table-1"_qs)));
    const auto opened = await(service.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    EXPECT_EQ(table(u"table-1"_qs).status, u"occupied"_qs);
    // Opening again returns the open session and ignores the id given.
    EXPECT_EQ(await(service.openSession(u"table-1"_qs, u"waiter-2"_qs, u"shift-1"_qs, u"other"_qs)), opened);
    EXPECT_EQ(await(service.getOpenSessionForTable(u"table-1"_qs)), opened);
    lines(service, opened.id, {{tea, 1}});
    ASSERT_TRUE(closeCash(service, opened.id).success);
    EXPECT_EQ(table(u"table-1"_qs).status, u"available"_qs);
    EXPECT_EQ(await(service.getOpenSessionForTable(u"table-1"_qs)), std::nullopt);
    // An unknown table throws. The count of 1 shows that neither this call nor the repeated
    // opening above wrote a session.
    EXPECT_THROW(await(service.openSession(u"no-such-table"_qs, u"waiter-1"_qs, u"shift-1"_qs)), TableValueError);
    EXPECT_EQ(count(db.localTableSessions()), 1u);
}

TEST_F(TableServiceTest, ReservationTogglesOnlyTablesThatExistAndAreNotOccupied)
{
    addTable(u"busy"_qs, u"3"_qs, u"occupied"_qs);
    TableService& service = cashier();
    struct Step {
        QString tableId;
        bool changed;
        QString statusAfter;
    };
    for (const Step& step : std::vector<Step>{{u"table-1"_qs, true, u"reserved"_qs},
                                              {u"table-1"_qs, true, u"available"_qs},
                                              {u"busy"_qs, false, u"occupied"_qs}}) {
        // table-1 toggles to reserved and back to available. An occupied table is refused with
        // false and keeps its status.
        EXPECT_EQ(await(service.toggleReservation(step.tableId)), step.changed) << step.tableId.toStdString();
        EXPECT_EQ(table(step.tableId).status, step.statusAfter) << step.tableId.toStdString();
    }
    EXPECT_FALSE(await(service.toggleReservation(u"no-such-table"_qs)));
}

TEST_F(TableServiceTest, AnAddedTableIsTrimmedAvailableWithFourSeatsAndTheTenant)
{
    // Surrounding blanks are trimmed. The new table gets 4 seats, available status and the
    // service's tenant t1 as its beneficiary.
    const LocalTable added = await(cashier().addTable(u"  12 "_qs));
    EXPECT_EQ(added.number, u"12"_qs);
    EXPECT_EQ(added.seats, 4);
    EXPECT_EQ(added.status, u"available"_qs);
    EXPECT_EQ(added.beneficiaryId, u"t1"_qs);
    // The returned table equals the row stored.
    EXPECT_EQ(table(added.id), added);
    // Numbers need not be unique.
    EXPECT_NE(await(cashier().addTable(u"12"_qs)).id, added.id);
}

TEST_F(TableServiceTest, LinesAreWrittenOnlyWithAFiniteQuantityAboveZeroIntoAnOpenSession)
{
    TableService& service = cashier();
    const auto opened = await(service.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    const auto other = await(service.openSession(u"table-2"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    lines(service, other.id, {{tea, 1}});
    ASSERT_TRUE(closeCash(service, other.id).success);
    const size_t before = count(db.localTableOrderItems());

    struct Case {
        QString sessionId;
        double quantity;
    };
    // Zero and negative quantities, a closed session and an unknown session write nothing, and
    // they do so without throwing.
    for (const Case& c : std::vector<Case>{{opened.id, 0}, {opened.id, -1}, {other.id, 1}, {u"nope"_qs, 1}})
        await(service.addOrderItem(c.sessionId, tea, c.quantity, u"waiter-1"_qs));
    EXPECT_EQ(count(db.localTableOrderItems()), before);

    // Non-finite quantities throw instead; so does a product whose price is not a number.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(await(service.addOrderItem(opened.id, tea, bad, u"waiter-1"_qs)), TableValueError) << bad;
    LocalProduct unpriced = tea;
    unpriced.price = std::nan("");
    EXPECT_THROW(await(service.addOrderItem(opened.id, unpriced, 1, u"waiter-1"_qs)), TableValueError);
    EXPECT_EQ(count(db.localTableOrderItems()), before);

    const QString id = lines(service, opened.id, {{tea, 1}}).front();
    // An update to a non-finite quantity throws and leaves the stored quantity at 1.
    EXPECT_THROW(await(service.updateOrderItemQuantity(id, std::nan(""))), TableValueError);
    EXPECT_EQ(line(id)->quantity, 1.0);
}

TEST_F(TableServiceTest, ALineKeepsItsPriceAndAQuantityOfZeroCancelsItWithoutAnEmployee)
{
    TableService& service = cashier();
    const auto opened = await(service.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    const auto ids = lines(service, opened.id, {{tea, 2}, {soup, 1}});
    // The price changes after the lines were added; the close below still uses the 5.0 stored with
    // the tea line.
    products[u"tea"_qs].price = 12.0; // a later price change

    // A zero quantity cancels the line, stamps cancelledAt and leaves no cancelling employee.
    await(service.updateOrderItemQuantity(ids[1], 0));
    EXPECT_EQ(line(ids[1])->status, u"cancelled"_qs);
    EXPECT_EQ(line(ids[1])->cancelledByEmployeeId, std::nullopt);
    EXPECT_TRUE(line(ids[1])->cancelledAt.has_value());

    ASSERT_TRUE(closeCash(service, opened.id).success);
    // 2 × 5.0 = 10.0: the stored price is used, and the cancelled soup is left out.
    EXPECT_DOUBLE_EQ(salesOfSession(opened.id).front().totalAmount, 10.0);

    // A closed session's lines were sold: they take no change any more.
    await(service.updateOrderItemQuantity(ids[0], 7));
    await(service.cancelOrderItem(ids[0], u"waiter-1"_qs));
    EXPECT_EQ(line(ids[0])->quantity, 2.0);
    EXPECT_EQ(line(ids[0])->status, u"active"_qs);
}

TEST_F(TableServiceTest, TheSessionItemsListFollowsTheActiveLinesOldestFirst)
{
    TableService& service = cashier();
    const auto opened = await(service.openSession(u"table-1"_qs, u"waiter-1"_qs, u"shift-1"_qs));
    const SessionItemsList list = service.watchSessionItems(opened.id);
    auto ids = [&] {
        std::vector<QString> out;
        for (const auto& l : list->value().value_or(std::vector<LocalTableOrderItem>{}))
            out.push_back(l.id);
        return out;
    };
    // The watched list fills asynchronously, so the test waits for a first value before reading
    // it.
    ASSERT_TRUE(waitUntil([&] { return list->hasValue(); }));
    EXPECT_TRUE(ids().empty());

    const auto added = lines(service, opened.id, {{tea, 1}});
    // The clock moves on one second so the two lines get different addedAt times and oldest first
    // is a definite order.
    clock->advance(std::chrono::seconds(1));
    const auto later = lines(service, opened.id, {{rice, 1}});
    EXPECT_TRUE(waitUntil([&] { return ids() == std::vector<QString>{added[0], later[0]}; }));
    // The cancelled line drops out of the watched list, which shows active lines only.
    await(service.cancelOrderItem(added[0]));
    EXPECT_TRUE(waitUntil([&] { return ids() == std::vector<QString>{later[0]}; }));
    // All lines, cancelled ones included.
    EXPECT_EQ(await(service.getAllSessionItems(opened.id)).size(), 2u);
}

} // namespace
