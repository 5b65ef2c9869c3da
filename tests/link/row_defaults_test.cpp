/*
 * Pins down how the wire decoder reads imperfect rows. Each case feeds one JSON line to decoded
 * and compares the whole resulting Message, so every defaulted field is checked at once. The
 * helpers build table_state and snapshot lines by splicing in raw JSON fragments, so a case states
 * only the part under test. The second test shows that a row which cannot be read ends its list
 * with a RowError giving the row index and the field path, while the message's other lists are
 * still decoded.
 */
#include "link_test_support.h"

using namespace link_test;

namespace {

// A readable timestamp. Rows that carry it expect at(9, 30), which tells a parsed time apart from
// the now fallback.
const QString kAt = QStringLiteral("2025-03-01T09:30:00.000");

// The arguments are inserted as JSON text, not quoted. By default there are no sessions and
// openShift is null.
QString tableState(const QString& tables, const QString& sessions = "[]", const QString& shift = "null")
{
    return QStringLiteral(R"({"type":"table_state","tables":%1,"sessions":%2,"openShift":%3})")
        .arg(tables, sessions, shift);
}

// The hostSettings key is appended only for a non-empty argument, so the default produces a
// snapshot without that key.
QString snapshotOf(const QString& products, const QString& categories = "[]", const QString& hostSettings = {})
{
    return QStringLiteral(R"({"type":"snapshot","requestId":"r","products":%1,"categories":%2%3})")
        .arg(products, categories, hostSettings.isEmpty() ? QString() : ",\"hostSettings\":" + hostSettings);
}

} // namespace

// What a missing, null or unreadable field of a row reads as.
TEST(RowDefaults, MissingNullAndUnreadableFieldsReadAsTheirDefaults)
{
    // Every expected time that is absent or unreadable uses this value, so the comparisons hold
    // only if the decoder's fallback equals it.
    const QDateTime now = readerNow();
    // Some cases show less obvious rules: seats 6.0 reads as 6, a closedAt of 2025-13-40 becomes
    // no closing time rather than an error, an order line's own sessionId gives way to the
    // message's, and a success given as the string true reads as false.
    const struct {
        const char* name;
        QString line;
        Message expected;
    } cases[] = {
        {"a table without seats has 4; without a time, now",
         tableState(R"([{"id":"t","number":"5","status":"available"}])"),
         TableState{{{TableRow{"t", "5", 4, "available", now}}}, {}, {}}},
        {"seats as a real; a broken time is now",
         tableState(R"([{"id":"t","number":"5","seats":6.0,"status":"reserved","updatedAt":"yesterday"}])"),
         TableState{{{TableRow{"t", "5", 6, "reserved", now}}}, {}, {}}},
        {"a null seats is 4",
         tableState(R"([{"id":"t","number":"5","seats":null,"status":"available","updatedAt":")" + kAt + R"("}])"),
         TableState{{{TableRow{"t", "5", 4, "available", at(9, 30)}}}, {}, {}}},
        {"closedAt null, absent or unreadable is no closing time; an unreadable openedAt is now",
         tableState("[]",
                    R"([{"id":"s1","tableId":"t","waiterId":"e","shiftId":"h","status":"closed","openedAt":")" + kAt +
                        R"(","closedAt":null},)"
                        R"({"id":"s2","tableId":"t","waiterId":"e","shiftId":"h","status":"closed","openedAt":12},)"
                        R"({"id":"s3","tableId":"t","waiterId":"e","shiftId":"h","status":"open","closedAt":"2025-13-40"}])"),
         TableState{{},
                    {{SessionRow{"s1", "t", "e", "h", "closed", at(9, 30), std::nullopt},
                      SessionRow{"s2", "t", "e", "h", "closed", now, std::nullopt},
                      SessionRow{"s3", "t", "e", "h", "open", now, std::nullopt}}},
                    {}}},
        {"a shift without device and balance; its status is not read",
         tableState("[]", "[]", R"({"id":"h","employeeId":"e","status":"closed"})"),
         TableState{{}, {}, {ShiftRow{"h", "e", "host", now, 0}}}},
        {"a product without unit is a piece; null texts are none; an integer price is a real",
         snapshotOf(R"([{"id":"p","categoryId":null,"name":"x","price":5}])"),
         Snapshot{QStringLiteral("r"), {}, {}, {{ProductRow{"p", std::nullopt, "x", std::nullopt, 5.0, "piece", now}}}, {}, {}, {}}},
        {"host settings without logo or name",
         snapshotOf("[]", R"([{"id":"c","name":"y"}])", "{}"),
         Snapshot{QStringLiteral("r"), {}, {}, {}, {{CategoryRow{"c", "y", now}}}, {},
                  {HostSettings{QStringLiteral("اسم الشركة"), std::nullopt}}}},
        {"an order line without status is active and belongs to the message's session",
         R"({"type":"session_items","sessionId":"s","items":[{"id":"l","productId":"p","addedByEmployeeId":"e","sessionId":"other","quantity":1,"unitPrice":2}]})",
         SessionItems{"s", {{OrderLineRow{"l", "p", "e", "s", 1, 2, "active", now}}}}},
        {"hello without device name or token",
         R"({"type":"hello","deviceId":"dev-1"})", Hello{"", "dev-1", QStringLiteral("جهاز ويتر")}},
        {"login phone trimmed, missing hash empty",
         R"({"type":"login","requestId":"q","phone":"  0912 "})", Login{QStringLiteral("q"), "0912", ""}},
        {"close_session with only its two required fields",
         R"({"type":"close_session","requestId":"q","payload":{"sessionId":"s","paymentMethod":"cash"}})",
         CloseSession{QStringLiteral("q"), CloseSessionPayload{"s", "cash", 0, "SDG", QStringLiteral("جنيه سوداني"), 1, {}, {}}}},
        {"print_table_order without item ids",
         R"({"type":"print_table_order","requestId":"q","payload":{"sessionId":"s"}})",
         PrintTableOrder{QStringLiteral("q"), "s", {}}},
        {"a login answer whose employee lacks a text carries no employee",
         R"({"type":"login_result","requestId":"q","success":true,"employee":{"id":"e","fullName":"n","role":"waiter","permissionsJson":"[]"}})",
         LoginResult{QStringLiteral("q"), true, std::nullopt, std::nullopt}},
        {"success that is not true is false",
         R"({"type":"close_session_result","requestId":"q","success":"true","error":"x"})",
         CloseSessionResult{QStringLiteral("q"), false, QStringLiteral("x"), std::nullopt}},
    };
    // On failure, the decoded message is printed in text form next to the case name.
    for (const auto& c : cases)
        EXPECT_EQ(decoded(c.line), c.expected) << c.name << "\n got: " << text(decoded(c.line));
}

// A row that lacks a required field or carries a wrong type stops its list:
// the rows before it are kept, the error names the row and the field.
TEST(RowDefaults, ARowThatCannotBeReadStopsItsList)
{
    // A complete row that each case places both before and after the bad row.
    const QString good = R"({"id":"t1","number":"1","status":"available","updatedAt":")" + kAt + R"("})";
    const struct {
        QString badRow;
        WireError error;
    } cases[] = {
        {R"({"number":"2","status":"available"})", {"tables[1].id", WireProblem::Missing}},
        {R"({"id":"t2","number":null,"status":"available"})", {"tables[1].number", WireProblem::Missing}},
        {R"({"id":"t2","number":2,"status":"available"})", {"tables[1].number", WireProblem::WrongType}},
        {R"({"id":"t2","number":"2"})", {"tables[1].status", WireProblem::Missing}},
        {R"({"id":"t2","number":"2","status":"broken"})", {"tables[1].status", WireProblem::NotAllowed}},
        {R"({"id":"t2","number":"2","status":"available","seats":"6"})", {"tables[1].seats", WireProblem::WrongType}},
        {R"({"id":"t2","number":"2","status":"available","seats":1e12})", {"tables[1].seats", WireProblem::OutOfRange}},
        {R"("t2")", {"tables[1]", WireProblem::WrongType}},
    };
    for (const auto& c : cases) {
        // The bad row sits at index 1, between two good ones.
        const Message message = decoded(tableState("[" + good + "," + c.badRow + "," + good + "]"));
        const auto& tables = std::get<TableState>(message).tables;
        // Only the first good row survives. The good row after the bad one is dropped too, because
        // reading stops at the first failure.
        ASSERT_EQ(tables.rows.size(), 1u) << c.badRow.toStdString();
        EXPECT_EQ(tables.rows.front().id, "t1");
        // RowError pairs the failing index with a WireError whose path includes that index. For
        // example, a seats value of 1e12 is a number but out of range, and is reported as
        // tables[1].seats.
        EXPECT_EQ(tables.error, (RowError{1, c.error})) << c.badRow.toStdString();
    }

    // The other lists of the message are read all the same; the receiver
    // decides how far it applies them.
    const Message snapshot = decoded(snapshotOf(R"([{"id":"p","name":"x","price":"free"}])", R"([{"id":"c","name":"y"}])"));
    const auto& s = std::get<Snapshot>(snapshot);
    // The product fails at row 0 because its price is a string, yet the categories list is still
    // complete.
    EXPECT_EQ(s.products.error, (RowError{0, {"products[0].price", WireProblem::WrongType}}));
    EXPECT_TRUE(s.categories.complete());
    EXPECT_EQ(s.categories.rows.size(), 1u);

    const Message shift = decoded(tableState("[]", "[]", R"({"id":"h","openingBalance":"0"})"));
    // openShift is a single object, so its failure is a plain WireError with no row index; the
    // reported problem is the missing employeeId.
    EXPECT_EQ(std::get<TableState>(shift).openShift.error, (WireError{"openShift.employeeId", WireProblem::Missing}));
    const Message notAList = decoded(tableState("{}"));
    // When the list itself is not an array, the row index is -1 and the path is the list's name.
    EXPECT_EQ(std::get<TableState>(notAList).tables.error, (RowError{-1, {"tables", WireProblem::WrongType}}));
}
