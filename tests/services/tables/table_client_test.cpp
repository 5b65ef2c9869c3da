/*
 * Tests of a table service running as a client device. Each change is first written to the
 * device's own database and then handed to a recording LAN client, and the tests read back what it
 * recorded. The tests compare each recorded action and JSON payload with the expected one, and
 * also the number of local rows that held the sent id at the moment of sending. Closing a bill is
 * sent to the main cashier as a close request. The last test replays the recorded actions into a
 * second database and expects the same lines there.
 */
#include "services/tables/tables_fixture.h"

using namespace norvelle;
using namespace norvelle::testing;
using json = nlohmann::ordered_json;

namespace {

class TableClient : public TablesFixture {
protected:
    TableService& device = client();
    // A reference into the recording client's list, so a test reads and clears the very actions
    // the device handed over, in the order they were sent.
    std::vector<RecordingLanClient::Sent>& sent = lanClient->sent;
};

TEST_F(TableClient, EachChangeIsWrittenLocallyThenHandedOverOnceWithTheIdsMadeHere)
{
    const LocalTableSession opened = await(device.openSession(u"table-1"_qs, u"w-1"_qs, u"shift-1"_qs));
    await(device.addOrderItem(opened.id, rice, 2, u"w-1"_qs));
    const QString lineId = await(device.getAllSessionItems(opened.id)).front().id;
    await(device.updateOrderItemQuantity(lineId, 3));
    await(device.cancelOrderItem(lineId, u"w-2"_qs));

    // Four changes give exactly four actions: nothing is sent twice and no change is left unsent.
    ASSERT_EQ(sent.size(), 4u);
    // The payload ids are the ones the device made itself: the session id returned by openSession
    // and the line id read back from its own rows. Quantities compare as doubles, so the 2 passed
    // in must come out as 2.0 in the JSON.
    const std::vector<std::pair<QString, json>> expected = {
        {u"open_session"_qs, {{"id", opened.id.toStdString()}, {"tableId", "table-1"}, {"waiterId", "w-1"}, {"shiftId", "shift-1"}}},
        {u"add_item"_qs, {{"id", lineId.toStdString()}, {"sessionId", opened.id.toStdString()}, {"productId", "rice"},
                          {"quantity", 2.0}, {"employeeId", "w-1"}}},
        {u"update_qty"_qs, {{"id", lineId.toStdString()}, {"quantity", 3.0}}},
        {u"cancel_item"_qs, {{"id", lineId.toStdString()}, {"employeeId", "w-2"}}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sent[i].action, expected[i].first);
        EXPECT_EQ(sent[i].payload, expected[i].second) << sent[i].payload.dump();
        // A count of 1 means the device's row with that id already existed when the action left. A
        // count of 0 would mean the send came before the local write.
        EXPECT_EQ(sent[i].localRowsWithId, 1) << "the local row was not written before " << sent[i].action.toStdString();
    }
    EXPECT_EQ(line(lineId)->status, u"cancelled"_qs);
}

TEST_F(TableClient, WritesThatDidNotHappenAreNotSentAndAQuantityOfZeroSendsACancel)
{
    const LocalTableSession opened = await(device.openSession(u"table-1"_qs, u"w-1"_qs, u"shift-1"_qs, u"s-1"_qs));
    await(device.addOrderItem(opened.id, tea, 1, u"w-1"_qs, u"l-1"_qs));
    // Clearing after the setup leaves only what the calls below send.
    sent.clear();

    // The table already has an open session, so this returns that session and writes nothing, even
    // though a new id and waiter are given; no open_session goes out.
    await(device.openSession(u"table-1"_qs, u"w-2"_qs, u"shift-1"_qs, u"s-2"_qs)); // the open one comes back
    // A zero quantity and an unknown session write no line, so nothing may be sent for them.
    // Adding a table and toggling a reservation send nothing either.
    await(device.addOrderItem(opened.id, tea, 0, u"w-1"_qs));
    await(device.addOrderItem(u"no-such-session"_qs, tea, 1, u"w-1"_qs));
    await(device.addTable(u"9"_qs));
    await(device.toggleReservation(u"table-2"_qs));
    EXPECT_TRUE(sent.empty());

    // Setting a quantity to zero goes out as a cancel rather than an update_qty. No employee was
    // given, so employeeId is sent as null.
    await(device.updateOrderItemQuantity(u"l-1"_qs, 0));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, u"cancel_item"_qs);
    EXPECT_EQ(sent[0].payload, (json{{"id", "l-1"}, {"employeeId", nullptr}}));
}

TEST_F(TableClient, ClosingIsAskedOfTheMainCashierAndRecordsNothingHere)
{
    const LocalTableSession opened = await(device.openSession(u"table-1"_qs, u"w-1"_qs, u"shift-1"_qs));
    await(device.addOrderItem(opened.id, tea, 1, u"w-1"_qs));

    // Cash close with a discount of 2.0; the discount reappears in the close request below.
    const TableCloseResult result = closeCash(device, opened.id, 2.0);

    // The invoice number in the result comes back through the LAN client, not from a sale recorded
    // on this device.
    EXPECT_EQ(result, TableCloseResult::closed(SaleResult::recorded(u"POS-HOST-7"_qs)));
    ASSERT_EQ(lanClient->closeRequests.size(), 1u);
    EXPECT_EQ(lanClient->closeRequests[0], (json{{"sessionId", opened.id.toStdString()}, {"paymentMethod", "cash"},
                                                 {"discountAmount", 2.0}, {"currencyCode", "SDG"},
                                                 {"exchangeRate", 1.0}}));
    // Nothing is recorded on the device: there is no sale event and the session stays open.
    EXPECT_EQ(count(db.localSaleEvents()), 0u);
    EXPECT_EQ(session(opened.id)->status, u"open"_qs);
}

TEST_F(TableClient, TheMainCashierReplayingTheClientsActionsHoldsTheSameRows)
{
    const LocalTableSession opened = await(device.openSession(u"table-1"_qs, u"w-1"_qs, u"shift-1"_qs));
    await(device.addOrderItem(opened.id, rice, 2, u"w-1"_qs));
    await(device.addOrderItem(opened.id, tea, 1, u"w-1"_qs));
    const auto lines = await(device.getAllSessionItems(opened.id));
    await(device.updateOrderItemQuantity(lines[0].id, 4));
    await(device.cancelOrderItem(lines[1].id));
    const auto deviceLines = await(device.getAllSessionItems(opened.id));

    // The main cashier: a database of its own with the same tables and products.
    QTemporaryDir hostDir;
    // The main cashier gets a separate file in its own temporary directory. Its tables are
    // inserted directly because the replayed actions only refer to them.
    auto hostDb = std::make_shared<AppDatabase>(hostDir.filePath(u"host.db"_qs));
    for (const QString& id : {u"table-1"_qs, u"table-2"_qs})
        await(hostDb->insert(LocalTablesCompanion::of(table(id))));
    auto host = std::make_shared<TableService>(hostDb, saleService, u"t1"_qs, nullptr, ids(), clock);
    // Replays every recorded action in the order sent; the fixture's products supply the host's
    // prices.
    for (const auto& s : sent)
        await(host->applyRemoteAction(s.action, s.payload, products));

    auto& items = hostDb->localTableOrderItems();
    // Rows are ordered by addedAt and compared index by index with the device's list, so both
    // lists must come in the same order.
    auto hostLines = await(hostDb->get(db::select(items).orderBy({items.addedAt.asc()})));
    ASSERT_EQ(hostLines.size(), deviceLines.size());
    for (size_t i = 0; i < hostLines.size(); ++i) {
        EXPECT_EQ(hostLines[i].id, deviceLines[i].id);
        EXPECT_EQ(hostLines[i].sessionId, opened.id);
        EXPECT_EQ(hostLines[i].quantity, deviceLines[i].quantity);
        EXPECT_EQ(hostLines[i].status, deviceLines[i].status);
    }
    // Closes the host database before hostDir goes out of scope and removes the directory holding
    // its file.
    hostDb->close();
}

} // namespace
