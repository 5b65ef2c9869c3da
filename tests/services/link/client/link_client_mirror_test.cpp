/*
 * Tests LinkClientMirror, which writes the main cashier's snapshot, table_state and session_items
 * messages into the device's database. apply decodes a JSON line with link::decodeLine and hands
 * the message to the matching apply method of a mirror over the given database. The json builders
 * make rows in wire form; tests erase one key from a row to make it unreadable. The tests cover
 * replacing a local table with the same number, keeping fields that do not travel, stopping at an
 * unreadable row, closing shifts and sessions, cancelling lines, and how a connected client treats
 * a snapshot with a bad row.
 */
#include "link/message_codec.h"
#include "services/link/client/link_client_fixture.h"
#include "services/link/link_client_mirror.h"

namespace norvelle::testing {
namespace {

using json = nlohmann::ordered_json;

json tableJson(const std::string& id, const std::string& number)
{
    return {{"id", id}, {"number", number}, {"seats", 6}, {"status", "occupied"}, {"updatedAt", "2025-03-01T10:00:00.000"}};
}
json sessionJson(const std::string& id, const std::string& tableId, const std::string& status = "open")
{
    return {{"id", id},          {"tableId", tableId}, {"waiterId", "w1"}, {"shiftId", "sh1"},
            {"status", status},  {"openedAt", "2025-03-01T10:00:00.000"}, {"closedAt", nullptr}};
}
json productJson(const std::string& id, double price)
{
    return {{"id", id}, {"categoryId", "c1"}, {"name", "شاي"}, {"barcode", nullptr}, {"price", price}, {"unit", "cup"}};
}
json lineJson(const std::string& id, double quantity)
{
    // The line's own sessionId is not used: 857 shows the line filed under the message's
    // sessionId.
    return {{"id", id},         {"sessionId", "ignored"}, {"productId", "tea"}, {"quantity", quantity},
            {"unitPrice", 5.0}, {"status", "active"},     {"addedByEmployeeId", "w1"}};
}
json shiftJson(const std::string& id)
{
    return {{"id", id}, {"employeeId", "e1"}, {"deviceId", "host"}, {"openedAt", "2025-03-01T08:00:00.000"},
            {"openingBalance", 100}, {"status", "open"}};
}

class LinkClientMirrorTest : public LinkClientFixture {
protected:
    link::Message decoded(const json& message)
    {
        // Decoding uses the test clock's time.
        const link::Decoded result =
            link::decodeLine(QString::fromStdString(message.dump()), clock->now());
        // The test is marked failed if the line does not decode to a Message; std::get then
        // throws.
        EXPECT_TRUE(std::holds_alternative<link::Message>(result)) << message.dump();
        return std::get<link::Message>(result);
    }
    // Applies one message the way the client does; true when applied to its end.
    bool apply(AppDatabase& target, const json& message)
    {
        // The aliasing constructor shares ownership with an empty pointer, so the mirror points at
        // target but never deletes it. target must outlive the mirror, which it does here.
        LinkClientMirror mirror(std::shared_ptr<AppDatabase>(std::shared_ptr<AppDatabase>{}, &target), preferences,
                                clock);
        link::Message m = decoded(message);
        // A snapshot or table_state goes to its own method; anything else is taken as
        // session_items, and std::get throws for any other type.
        if (auto* snapshot = std::get_if<link::Snapshot>(&m))
            return await(mirror.applySnapshot(std::move(*snapshot)));
        if (auto* state = std::get_if<link::TableState>(&m))
            return await(mirror.applyTableState(std::move(*state)));
        return await(mirror.applySessionItems(std::get<link::SessionItems>(std::move(m))));
    }
    bool apply(const json& message) { return apply(db, message); }

    // This device's own table "5" (id B) with an open session and one line.
    static void addOwnTableFive(AppDatabase& target, const QDateTime& now)
    {
        // Table "5" has the same number as the snapshot's table A, which is what makes A replace
        // it.
        await(target.insert(LocalTablesCompanion::insert(QStringLiteral("B"), QStringLiteral("5"), now)));
        await(target.insert(LocalTableSessionsCompanion::insert(QStringLiteral("sB"), QStringLiteral("B"),
                                                                QStringLiteral("w1"), QStringLiteral("sh0"), now)));
        await(target.insert(LocalTableOrderItemsCompanion::insert(QStringLiteral("lB"), QStringLiteral("sB"),
                                                                  QStringLiteral("tea"), 1, 5, QStringLiteral("w1"),
                                                                  now)));
    }

    template <typename Table>
    static std::vector<QString> ids(AppDatabase& target, Table& table)
    {
        std::vector<QString> result;
        // Sorted by id, so comparisons do not depend on insertion order.
        for (const auto& row : await(target.get(db::select(table).orderBy({table.id.asc()}))))
            result.push_back(row.id);
        return result;
    }
    template <typename Table>
    static auto row(AppDatabase& target, Table& table, const QString& id)
    {
        // Returns null when absent; tests dereference it at once, so the row must exist.
        return await(target.getSingleOrNull(db::select(table).where(table.id.equals(id))));
    }
};

TEST_F(LinkClientMirrorTest, ASnapshotReplacesTheDevicesOwnTableOfTheSameNumberAndKeepsWhatDoesNotTravel)
{
    addOwnTableFive(db, clock->now());
    await(db.insert(LocalTablesCompanion::insert(QStringLiteral("C"), QStringLiteral("7"), clock->now())));
    // costPrice and beneficiaryId are local fields the wire product does not carry.
    auto tea = LocalProductsCompanion::insert(QStringLiteral("tea"), QStringLiteral("قديم"), 4, clock->now());
    tea.costPrice = 3.0;
    tea.beneficiaryId = QStringLiteral("t9");
    await(db.insert(tea));
    // A logo stored earlier; the snapshot's host settings hold none, and 735 expects the key
    // removed.
    preferences->setString(QStringLiteral("host_company_logo_base64"), QStringLiteral("b2xk"));

    EXPECT_TRUE(apply({{"type", "snapshot"},
                       {"requestId", "r1"},
                       {"tables", {tableJson("A", "5")}},
                       {"sessions", {sessionJson("sA", "A")}},
                       {"products", {productJson("tea", 6), productJson("rice", 12)}},
                       {"categories", {{{"id", "c1"}, {"name", "مشروبات"}}}},
                       {"openShift", shiftJson("sh1")},
                       {"hostSettings", {{"companyName", "مطعم النيل"}}}}));

    // B gives way to A, which has its number "5", and B's session and line go with it. C, numbered
    // "7", is absent from the snapshot and stays.
    EXPECT_EQ(ids(db, db.localTables()), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(ids(db, db.localTableSessions()), std::vector<QString>{QStringLiteral("sA")});
    EXPECT_TRUE(ids(db, db.localTableOrderItems()).empty());
    const LocalTable a = *row(db, db.localTables(), QStringLiteral("A"));
    EXPECT_EQ(a.number, QStringLiteral("5"));
    EXPECT_EQ(a.seats, 6);
    EXPECT_EQ(a.status, QStringLiteral("occupied"));
    // Rows from the main cashier arrive with an empty beneficiaryId.
    EXPECT_EQ(a.beneficiaryId, QString());
    const LocalProduct kept = *row(db, db.localProducts(), QStringLiteral("tea"));
    // price, name and unit come from the wire; costPrice and the tenant stay as they were locally.
    EXPECT_EQ(kept.price, 6);
    EXPECT_EQ(kept.name, QStringLiteral("شاي"));
    EXPECT_EQ(kept.unit, QStringLiteral("cup"));
    EXPECT_EQ(kept.costPrice, 3);
    EXPECT_EQ(kept.beneficiaryId, QStringLiteral("t9"));
    EXPECT_EQ(row(db, db.localProducts(), QStringLiteral("rice"))->beneficiaryId, QString());
    EXPECT_EQ(row(db, db.localCategories(), QStringLiteral("c1"))->name, QStringLiteral("مشروبات"));
    const LocalShift shift = *row(db, db.localShifts(), QStringLiteral("sh1"));
    EXPECT_EQ(shift.status, QStringLiteral("open"));
    EXPECT_EQ(shift.openingBalance, 100);
    EXPECT_EQ(preferences->getString(QStringLiteral("host_company_name")), QStringLiteral("مطعم النيل"));
    EXPECT_FALSE(preferences->containsKey(QStringLiteral("host_company_logo_base64")));
}

TEST_F(LinkClientMirrorTest, ARowThatCannotBeReadStopsItsMessageThereKeepingTheRowsBefore)
{
    // Each bad row either lacks a field the decoder needs or has a session id holding a control
    // character.
    json badProduct = productJson("p2", 1);
    badProduct.erase("name");
    json badTable = tableJson("T2", "9");
    badTable.erase("status");
    json badSession = sessionJson("s\u0001", "A");
    json badLine = lineJson("l2", 1);
    badLine.erase("productId");
    // A valid snapshot; with() swaps in a single list that holds a bad row.
    const json snapshotBase = {{"type", "snapshot"},
                               {"requestId", "r1"},
                               {"tables", {tableJson("A", "5")}},
                               {"sessions", {sessionJson("s1", "A")}},
                               {"products", {productJson("p1", 1)}},
                               {"categories", json::array()},
                               {"openShift", nullptr}};
    struct Case {
        const char* name;
        json message;
        // The ids expected in each table after the failed apply.
        std::vector<QString> tables, sessions, products, lines;
    };
    auto with = [&](const char* key, json rows) {
        json message = snapshotBase;
        message[key] = std::move(rows);
        return message;
    };
    // From the expected ids, a snapshot works through products, then tables, then sessions.
    // Products and sessions keep the rows written before the bad one. Tables are undone as a
    // whole, so "B" survives the table case but is replaced in the session case.
    const Case cases[] = {
        {"product", with("products", {productJson("p1", 1), badProduct, productJson("p3", 1)}),
         {u"B"_qs}, {u"sB"_qs}, {u"p1"_qs}, {u"l0"_qs, u"lB"_qs}},
        // The tables step is undone whole: the device's table "5" stays too.
        {"table", with("tables", {tableJson("A", "5"), badTable}),
         {u"B"_qs}, {u"sB"_qs}, {u"p1"_qs}, {u"l0"_qs, u"lB"_qs}},
        {"session", with("sessions", {sessionJson("s1", "A"), badSession}),
         {u"A"_qs}, {u"s1"_qs}, {u"p1"_qs}, {u"l0"_qs}},
        // The lines after it, and the cancelling of those not listed, never happen.
        {"line", json{{"type", "session_items"}, {"sessionId", "s1"}, {"items", {lineJson("l1", 2), badLine}}},
         {u"B"_qs}, {u"sB"_qs}, {}, {u"l0"_qs, u"l1"_qs, u"lB"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database file per case, so one case's writes do not reach the next.
        AppDatabase target(dir.filePath(QString::fromLatin1(c.name) + u".db"_qs));
        addOwnTableFive(target, clock->now());
        await(target.insert(LocalTableOrderItemsCompanion::insert(u"l0"_qs, u"s1"_qs, u"tea"_qs, 1, 5, u"w1"_qs,
                                                                  clock->now())));
        // An open shift of the device's own; if the shift step ran, it would close this one.
        await(target.insert(LocalShiftsCompanion::insert(u"own"_qs, u"e1"_qs, u"dev"_qs, clock->now())));

        // Every case fails, and the expected ids show what was written before the failure.
        EXPECT_FALSE(apply(target, c.message));

        EXPECT_EQ(ids(target, target.localTables()), c.tables);
        EXPECT_EQ(ids(target, target.localTableSessions()), c.sessions);
        EXPECT_EQ(ids(target, target.localProducts()), c.products);
        EXPECT_EQ(ids(target, target.localTableOrderItems()), c.lines);
        // l0 belongs to s1 and stays active even in the line case, where unlisted lines of s1
        // would otherwise be cancelled.
        EXPECT_EQ(row(target, target.localTableOrderItems(), u"l0"_qs)->status, u"active"_qs);
        // The shift step comes after every list: it never ran.
        EXPECT_EQ(row(target, target.localShifts(), u"own"_qs)->status, u"open"_qs);
        target.close();
    }
}

TEST_F(LinkClientMirrorTest, TheMainCashiersOpenShiftIsTheOnlyOneLeftOpen)
{
    // The same table_state once with the main cashier's open shift and once with none.
    for (const bool withShift : {false, true}) {
        SCOPED_TRACE(withShift ? "open shift sent" : "no open shift");
        AppDatabase target(dir.filePath(withShift ? u"with.db"_qs : u"without.db"_qs));
        // Two open shifts of the device's own plus one already closed with a closing balance of
        // 50.
        for (const QString id : {u"own1"_qs, u"own2"_qs})
            await(target.insert(LocalShiftsCompanion::insert(id, u"e1"_qs, u"dev"_qs, clock->now())));
        auto closed = LocalShiftsCompanion::insert(u"old"_qs, u"e1"_qs, u"dev"_qs, clock->now());
        closed.status = u"closed"_qs;
        closed.closingBalance = std::optional<double>(50.0);
        await(target.insert(closed));

        EXPECT_TRUE(apply(target, {{"type", "table_state"},
                                   {"tables", json::array()},
                                   {"sessions", json::array()},
                                   {"openShift", withShift ? shiftJson("sh1") : json(nullptr)}}));

        std::vector<QString> open;
        for (const LocalShift& s : await(target.get(db::select(target.localShifts()))))
            if (s.status == u"open"_qs)
                open.push_back(s.id);
        // Every local open shift is closed; only the sent shift, when there is one, ends up open.
        EXPECT_EQ(open, withShift ? std::vector<QString>{u"sh1"_qs} : std::vector<QString>{});
        // A shift closed this way keeps closedAt empty.
        EXPECT_EQ(row(target, target.localShifts(), u"own1"_qs)->closedAt, std::nullopt);
        // A shift that was already closed keeps its closing balance.
        EXPECT_EQ(row(target, target.localShifts(), u"old"_qs)->closingBalance, 50.0);
        target.close();
    }
}

TEST_F(LinkClientMirrorTest, SessionLinesFollowTheMainCashierAndSessionsAreNeverDeleted)
{
    await(db.insert(LocalTableSessionsCompanion::insert(u"s1"_qs, u"A"_qs, u"w1"_qs, u"sh1"_qs, clock->now())));
    auto sold = LocalTableSessionsCompanion::insert(u"s2"_qs, u"A"_qs, u"w1"_qs, u"sh1"_qs, clock->now());
    // Sale fields the wire session does not carry, checked at 848 after the closed copy arrives.
    sold.saleEventId = std::optional<QString>(u"ev-1"_qs);
    sold.paymentMethod = std::optional<QString>(u"cash"_qs);
    await(db.insert(sold));
    for (const QString id : {u"l1"_qs, u"l2"_qs})
        await(db.insert(
            LocalTableOrderItemsCompanion::insert(id, u"s1"_qs, u"tea"_qs, 1, 5, u"w1"_qs, clock->now())));
    await(db.insert(LocalTableOrderItemsCompanion::insert(u"other"_qs, u"s2"_qs, u"tea"_qs, 1, 5, u"w1"_qs,
                                                          clock->now())));

    // s1 only is sent, now closed; s2 keeps its sale.
    EXPECT_TRUE(apply({{"type", "table_state"},
                       {"tables", json::array()},
                       {"sessions", {sessionJson("s1", "A", "closed"), sessionJson("s2", "A", "closed")}},
                       {"openShift", nullptr}}));
    // A table_state listing no sessions deletes none: 847 still finds both.
    EXPECT_TRUE(apply({{"type", "table_state"},
                       {"tables", json::array()},
                       {"sessions", json::array()},
                       {"openShift", nullptr}}));
    EXPECT_EQ(ids(db, db.localTableSessions()), (std::vector<QString>{u"s1"_qs, u"s2"_qs}));
    EXPECT_EQ(row(db, db.localTableSessions(), u"s2"_qs)->saleEventId, u"ev-1"_qs);
    EXPECT_EQ(row(db, db.localTableSessions(), u"s2"_qs)->paymentMethod, u"cash"_qs);

    // l2 is listed under the message's session, whatever its row says; l1 is gone there.
    EXPECT_TRUE(apply({{"type", "session_items"}, {"sessionId", "s1"}, {"items", {lineJson("l2", 4)}}}));
    EXPECT_EQ(row(db, db.localTableOrderItems(), u"l1"_qs)->status, u"cancelled"_qs);
    EXPECT_EQ(row(db, db.localTableOrderItems(), u"l1"_qs)->cancelledAt, std::nullopt);
    const LocalTableOrderItem l2 = *row(db, db.localTableOrderItems(), u"l2"_qs);
    EXPECT_EQ(l2.quantity, 4);
    EXPECT_EQ(l2.sessionId, u"s1"_qs);
    EXPECT_EQ(l2.status, u"active"_qs);

    // No lines at all: every active line of that session only.
    EXPECT_TRUE(apply({{"type", "session_items"}, {"sessionId", "s1"}, {"items", json::array()}}));
    EXPECT_EQ(row(db, db.localTableOrderItems(), u"l2"_qs)->status, u"cancelled"_qs);
    EXPECT_EQ(row(db, db.localTableOrderItems(), u"other"_qs)->status, u"active"_qs);
}

TEST_F(LinkClientMirrorTest, ASnapshotWithAnUnreadableRowKeepsTheRowsBeforeItAndIsNotAcknowledged)
{
    // Here the real client path is used: once admitted, the client sends a snapshot request, which
    // is answered below.
    auto client = admittedClient();
    const auto request = cashier.waitFor("snapshot_request");
    ASSERT_TRUE(request);
    json bad = productJson("p2", 1);
    bad.erase("price");
    // p1 is written before the bad product; tables come after products, so table A is never
    // written.
    cashier.send({{"type", "snapshot"},
                  {"requestId", (*request)["requestId"]},
                  {"tables", {tableJson("A", "1")}},
                  {"sessions", json::array()},
                  {"products", {productJson("p1", 1), bad}},
                  {"categories", json::array()},
                  {"openShift", nullptr}});
    ASSERT_TRUE(waitUntil([&] { return !ids(db, db.localProducts()).empty(); }));
    EXPECT_EQ(ids(db, db.localProducts()), std::vector<QString>{u"p1"_qs});
    EXPECT_TRUE(ids(db, db.localTables()).empty());
    // A bad snapshot does not close the connection.
    EXPECT_TRUE(client->isConnected());

    // A request that gets such an answer waits out its time.
    QElapsedTimer took;
    took.start();
    bool done = false;
    auto asking = [&]() -> QCoro::Task<void> {
        co_await client->requestSnapshot();
        done = true;
    };
    auto running = asking();
    // The second request is answered with a snapshot that carries only the bad product, under the
    // matching requestId.
    const auto second = cashier.waitFor("snapshot_request", 2);
    ASSERT_TRUE(second);
    cashier.send({{"type", "snapshot"},
                  {"requestId", (*second)["requestId"]},
                  {"products", {bad}}});
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // At least 350ms against the 400ms snapshot timeout: the bad answer did not complete the
    // request, which waited out its timeout.
    EXPECT_GE(took.elapsed(), 350);
    // And the next line is still handled.
    cashier.send({{"type", "table_state"}, {"tables", {tableJson("A", "1")}}, {"sessions", json::array()},
                  {"openShift", nullptr}});
    EXPECT_TRUE(waitUntil([&] { return ids(db, db.localTables()).size() == 1; }));
}

TEST_F(LinkClientMirrorTest, ASessionTheMainCashierLacksIsClosedWhereItHasAnotherOpen)
{
    // This device opened tables A and C while it was offline; the main
    // cashier has another session open on A, and none on C.
    for (const auto& [id, table] : {std::pair{u"mine-A"_qs, u"A"_qs}, {u"mine-C"_qs, u"C"_qs}, {u"sA"_qs, u"A"_qs}})
        await(db.insert(LocalTableSessionsCompanion::insert(id, table, u"w1"_qs, u"sh1"_qs, clock->now())));

    // Both message types must retire the session the same way; a snapshot also needs requestId,
    // products and categories.
    for (const char* type : {"table_state", "snapshot"}) {
        SCOPED_TRACE(type);
        json message = {{"type", type},
                        {"tables", json::array()},
                        {"sessions", {sessionJson("sA", "A"), sessionJson("old", "C", "closed")}},
                        {"openShift", nullptr}};
        if (message["type"] == "snapshot")
            message.update({{"requestId", "r1"}, {"products", json::array()}, {"categories", json::array()}});
        EXPECT_TRUE(apply(message));

        const LocalTableSession retired = *row(db, db.localTableSessions(), u"mine-A"_qs);
        // mine-A is absent from the message while A has another open session there, so it is
        // closed with a closedAt time.
        EXPECT_EQ(retired.status, u"closed"_qs);
        EXPECT_TRUE(retired.closedAt.has_value());
        // C may still become the device's session there; A's session is the main cashier's.
        EXPECT_EQ(row(db, db.localTableSessions(), u"mine-C"_qs)->status, u"open"_qs);
        EXPECT_EQ(row(db, db.localTableSessions(), u"sA"_qs)->status, u"open"_qs);
        // Reopens every session so the snapshot pass starts from the same state as the table_state
        // pass.
        await(db.customStatement(u"UPDATE local_table_sessions SET status = 'open', closed_at = NULL"_qs));
    }
}

} // namespace
} // namespace norvelle::testing
