/*
 * Checks the link message codec in both directions against one table of wire lines. Every message
 * kind must encode to exactly its fixed line, and that line, passed through LineBuffer, must
 * decode back to an equal message. Further tests pin down which lines are refused, with what kind,
 * type and field path. They also check that a refused request keeps its id, that non-finite
 * numbers cannot be encoded, and which ids checkLinkId accepts.
 */
#include "link_test_support.h"

#include "link/line_buffer.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace link_test;

namespace {

// The text that at(9, 30) must encode to: local time with milliseconds and no zone suffix.
const QString kOpened = QStringLiteral("2025-03-01T09:30:00.000");

// One message kind: the message value and the single line it must encode to.
struct WireCase {
    const char* name;
    Message message;
    QString line; // without its "\n"
};

// The rows are shared by several kinds, so one JSON fragment, filled in with arg, stands for each
// of them wherever it appears.
std::vector<WireCase> everyKind()
{
    const TableRow table{"t-1", "5", 6, "occupied", at(9, 30)};
    // The open session has no close time, which is written as null; the closed one carries a
    // second timestamp, at(10, 0).
    const SessionRow open{"s-1", "t-1", "e-1", "sh-1", "open", at(9, 30), std::nullopt};
    const SessionRow closed{"s-0", "t-1", "e-1", "sh-1", "closed", at(9, 30), at(10, 0)};
    // The absent barcode is written as null, not left out.
    const ProductRow tea{"p-1", QStringLiteral("c-1"), QStringLiteral("شاي"), std::nullopt, 1.5, "cup", at(9, 30)};
    const CategoryRow drinks{"c-1", QStringLiteral("مشروبات"), at(9, 30)};
    // An opening balance of 100 is written as 100.0. Whole doubles keep ".0", while the integer
    // seat count 6 does not.
    const ShiftRow shift{"sh-1", "e-1", "host", at(9, 30), 100};
    const OrderLineRow line{"l-1", "p-1", "e-1", "s-1", 2, 1.5, "active", at(9, 30)};

    const QString tableJson = QStringLiteral(
        R"({"id":"t-1","number":"5","seats":6,"status":"occupied","updatedAt":"%1"})").arg(kOpened);
    const QString sessionsJson = QStringLiteral(
        R"([{"id":"s-1","tableId":"t-1","waiterId":"e-1","shiftId":"sh-1","status":"open","openedAt":"%1","closedAt":null},)"
        R"({"id":"s-0","tableId":"t-1","waiterId":"e-1","shiftId":"sh-1","status":"closed","openedAt":"%1","closedAt":"2025-03-01T10:00:00.000"}])")
        .arg(kOpened);
    const QString shiftJson = QStringLiteral(
        R"({"id":"sh-1","employeeId":"e-1","deviceId":"host","openedAt":"%1","openingBalance":100.0,"status":"open"})")
        .arg(kOpened);

    // Key order inside each line is fixed and must match exactly. Absent optional values appear as
    // null, except in hello_ack, where reason is present only when the device is rejected.
    return {
        {"hello", Hello{"tok", "dev-1", QStringLiteral("هاتف ويتر")},
         QStringLiteral(R"({"type":"hello","token":"tok","deviceId":"dev-1","deviceName":"هاتف ويتر"})")},
        {"hello_ack connected", HelloAck{true, std::nullopt}, R"({"type":"hello_ack","status":"connected"})"},
        {"hello_ack rejected", HelloAck{false, QString(kRejectDeviceLimit)},
         R"({"type":"hello_ack","status":"rejected","reason":"device_limit_reached"})"},
        {"login", Login{QStringLiteral("req-1-0"), "0912", "ab12"},
         R"({"type":"login","requestId":"req-1-0","phone":"0912","passwordHash":"ab12"})"},
        {"login_result success",
         LoginResult{QStringLiteral("req-1-0"), true,
                     LinkEmployee{"e-1", QStringLiteral("سارة"), "sara", std::nullopt, "waiter", R"(["pos.sale"])"},
                     std::nullopt},
         QStringLiteral(R"({"type":"login_result","requestId":"req-1-0","success":true,"employee":{"id":"e-1",)"
                        R"("fullName":"سارة","username":"sara","phone":null,"role":"waiter","permissionsJson":"[\"pos.sale\"]"}})")},
        {"login_result failure",
         LoginResult{QStringLiteral("req-1-0"), false, std::nullopt, QStringLiteral("رقم الهاتف أو كلمة السر غير صحيح")},
         QStringLiteral(R"({"type":"login_result","requestId":"req-1-0","success":false,"error":"رقم الهاتف أو كلمة السر غير صحيح"})")},
        {"snapshot_request without id", SnapshotRequest{}, R"({"type":"snapshot_request","requestId":null})"},
        {"snapshot",
         Snapshot{QStringLiteral("req-1-1"), {{table}}, {{open, closed}}, {{tea}}, {{drinks}}, {shift},
                  {HostSettings{QStringLiteral("مطعم"), std::nullopt}}},
         QStringLiteral(R"({"type":"snapshot","requestId":"req-1-1","tables":[%1],"sessions":%2,)"
                        R"("products":[{"id":"p-1","categoryId":"c-1","name":"شاي","barcode":null,"price":1.5,"unit":"cup","updatedAt":"%3"}],)"
                        R"("categories":[{"id":"c-1","name":"مشروبات","updatedAt":"%3"}],"openShift":%4,)"
                        R"("hostSettings":{"companyName":"مطعم","logoBase64":null}})")
             .arg(tableJson, sessionsJson, kOpened, shiftJson)},
        {"open_session", TableAction{OpenSessionAction{"s-1", "t-1", "e-1", "sh-1"}},
         R"({"type":"table_action","action":"open_session","payload":{"id":"s-1","tableId":"t-1","waiterId":"e-1","shiftId":"sh-1"}})"},
        {"add_item", TableAction{AddItemAction{"l-1", "s-1", "p-1", "e-1", 2}},
         R"({"type":"table_action","action":"add_item","payload":{"id":"l-1","sessionId":"s-1","productId":"p-1","employeeId":"e-1","quantity":2.0}})"},
        {"update_qty", TableAction{UpdateQtyAction{"l-1", 0.5}},
         R"({"type":"table_action","action":"update_qty","payload":{"id":"l-1","quantity":0.5}})"},
        {"cancel_item", TableAction{CancelItemAction{"l-1", std::nullopt}},
         R"({"type":"table_action","action":"cancel_item","payload":{"id":"l-1","employeeId":null}})"},
        {"close_session",
         CloseSession{QStringLiteral("req-1-2"),
                      {"s-1", "bank_transfer", 5, "USD", "Dollar", 600, QStringLiteral("acc-9"), QStringLiteral("ref-3")}},
         R"({"type":"close_session","requestId":"req-1-2","payload":{"sessionId":"s-1","paymentMethod":"bank_transfer",)"
         R"("discountAmount":5.0,"currencyCode":"USD","currencyName":"Dollar","exchangeRate":600.0,"bankAccount":"acc-9","transactionRef":"ref-3"}})"},
        {"close_session_result", CloseSessionResult{QStringLiteral("req-1-2"), true, std::nullopt, QStringLiteral("INV-7")},
         R"({"type":"close_session_result","requestId":"req-1-2","success":true,"error":null,"invoiceNumber":"INV-7"})"},
        {"print_table_order", PrintTableOrder{QStringLiteral("req-1-3"), "s-1", {"l-1", "l-2"}},
         R"({"type":"print_table_order","requestId":"req-1-3","payload":{"sessionId":"s-1","itemIds":["l-1","l-2"]}})"},
        {"print_table_order_result", PrintTableOrderResult{QStringLiteral("req-1-3"), true},
         R"({"type":"print_table_order_result","requestId":"req-1-3","success":true})"},
        {"table_state without a shift", TableState{{{table}}, {{open, closed}}, {}},
         QStringLiteral(R"({"type":"table_state","tables":[%1],"sessions":%2,"openShift":null})").arg(tableJson, sessionsJson)},
        {"session_items", SessionItems{"s-1", {{line}}},
         QStringLiteral(R"({"type":"session_items","sessionId":"s-1","items":[{"id":"l-1","productId":"p-1",)"
                        R"("addedByEmployeeId":"e-1","sessionId":"s-1","quantity":2.0,"unitPrice":1.5,"status":"active","addedAt":"%1"}]})")
             .arg(kOpened)},
        {"session_items empty", SessionItems{"s-1", {}}, R"({"type":"session_items","sessionId":"s-1","items":[]})"},
    };
}

} // namespace

// Each line ends in exactly one line feed and holds no other, so non-ASCII text and the escaped
// JSON inside permissionsJson stay on one line.
TEST(MessageCodec, WritesEveryKindAsOneLineInItsFixedForm)
{
    for (const WireCase& c : everyKind()) {
        const QByteArray line = encodeLine(c.message);
        EXPECT_EQ(QString::fromUtf8(line), c.line + u'\n') << c.name;
        EXPECT_EQ(line.count('\n'), 1) << c.name;
    }
}

// A large limit keeps LineBuffer from refusing the long snapshot line. Each encoded message must
// come back as exactly one line.
TEST(MessageCodec, ReadsBackEveryKindItWrites)
{
    for (const WireCase& c : everyKind()) {
        // Through the framing, as a peer receives it.
        LineBuffer buffer(1 << 20);
        const LineBuffer::Lines lines = buffer.append(encodeLine(c.message));
        ASSERT_EQ(lines.lines.size(), 1u) << c.name;
        EXPECT_EQ(decoded(lines.lines.front()), c.message) << c.name << ": " << text(c.message);
    }
}

TEST(MessageCodec, RefusesWhatIsNotAKnownReadableMessage)
{
    using Kind = DecodeError::Kind;
    // One character past the maximum, so payload.id is refused.
    const QString longId(kMaxLinkIdLength + 1, u'a');
    // A whole value nested far deeper than any message goes.
    const QString deep = QString(100000, u'[') + QString(100000, u']');
    // Each case gives the refusal kind, the type read from the line and the dotted path of the
    // faulty field. A line that does not parse as one JSON object is NotAnObject with no type; an
    // unended object, NaN and 1e400 all fall here.
    const struct {
        QString line;
        Kind kind;
        QString type;
        std::optional<QString> field;
    } cases[] = {
        {"[1,2]", Kind::NotAnObject, "", {}},
        {"42", Kind::NotAnObject, "", {}},
        {R"({"type":"hello")", Kind::NotAnObject, "", {}},
        // Deep nesting from a stranger is refused without exhausting the stack.
        {QString(200000, u'['), Kind::NotAnObject, "", {}},
        {R"({"type":)" + deep + "}", Kind::NotAnObject, "", {}},
        {R"({"type":"table_action","action":"open_session","payload":{"id":)" + deep + "}}", Kind::NotAnObject, "", {}},
        {R"({"type":"login","requestId":)" + deep + R"(,"phone":"1"})", Kind::NotAnObject, "", {}},
        // JSON has no NaN, and numbers beyond a double are refused with the line.
        {R"({"type":"table_action","action":"update_qty","payload":{"id":"l","quantity":NaN}})", Kind::NotAnObject, "", {}},
        {R"({"type":"table_action","action":"update_qty","payload":{"id":"l","quantity":1e400}})", Kind::NotAnObject, "", {}},
        {R"({"token":"x"})", Kind::UnknownType, "", {}},
        {R"({"type":7})", Kind::UnknownType, "7", {}},
        {R"({"type":"goodbye"})", Kind::UnknownType, "goodbye", {}},
        {R"({"type":"table_action","action":"drop_table","payload":{"id":"t"}})", Kind::Refused, "table_action", "action"},
        {R"({"type":"table_action","action":"add_item","payload":{"id":"l","sessionId":"s","productId":"p","employeeId":"e"}})",
         Kind::Refused, "table_action", "payload.quantity"},
        {R"({"type":"table_action","action":"update_qty","payload":{"id":"l","quantity":"2"}})", Kind::Refused,
         "table_action", "payload.quantity"},
        {R"({"type":"table_action","action":"update_qty","payload":{"id":")" + longId + R"(","quantity":2}})",
         Kind::Refused, "table_action", "payload.id"},
        {R"({"type":"table_action","action":"cancel_item","payload":{"id":"","employeeId":null}})", Kind::Refused,
         "table_action", "payload.id"},
        {R"({"type":"table_action","action":"open_session","payload":[]})", Kind::Refused, "table_action", "payload"},
        {R"({"type":"close_session","requestId":"r","payload":{"sessionId":"s"}})", Kind::Refused, "close_session",
         "payload.paymentMethod"},
        {R"({"type":"close_session","payload":{"sessionId":"s","paymentMethod":"cash","discountAmount":"5"}})",
         Kind::Refused, "close_session", "payload.discountAmount"},
        {R"({"type":"close_session","payload":{"sessionId":"s","paymentMethod":"cash","bankAccount":12}})",
         Kind::Refused, "close_session", "payload.bankAccount"},
        {R"({"type":"print_table_order","requestId":"r","payload":{"sessionId":"s","itemIds":"l-1"}})", Kind::Refused,
         "print_table_order", "payload.itemIds"},
        {R"({"type":"print_table_order","payload":{"sessionId":"s","itemIds":["l-1",3]}})", Kind::Refused,
         "print_table_order", "payload.itemIds"},
        {R"({"type":"session_items","items":[]})", Kind::Refused, "session_items", "sessionId"},
    };
    // A type that is not text is reported in its text form, 7 as "7". An error without a field
    // must match a case that names none.
    for (const auto& c : cases) {
        const DecodeError error = refusal(c.line);
        EXPECT_EQ(error.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(error.type, c.type) << c.line.toStdString();
        EXPECT_EQ(error.field ? std::optional(error.field->field) : std::nullopt, c.field) << c.line.toStdString();
    }
}

TEST(MessageCodec, ARefusedRequestKeepsItsIdSoItCanStillBeAnswered)
{
    // The payload lacks sessionId, yet the refusal still carries requestId, so the sender can
    // still get an answer to req-5-1.
    const DecodeError error = refusal(R"({"type":"print_table_order","requestId":"req-5-1","payload":{"itemIds":[]}})");
    EXPECT_EQ(error.requestId, QStringLiteral("req-5-1"));
    // A request id that is not text is copied as its text form.
    EXPECT_EQ(decoded(R"({"type":"snapshot_request","requestId":17})"), Message(SnapshotRequest{QStringLiteral("17")}));
}

TEST(MessageCodec, AnIdMadeOfBytesThatAreNotUtf8IsRefused)
{
    // The framing turns the stray bytes into U+FFFD; the id check refuses it.
    LineBuffer buffer(1024);
    // The two stray bytes sit inside the id. They become replacement characters and the line still
    // parses as JSON, so the refusal comes from the id check and not from parsing.
    const auto lines = buffer.append(R"({"type":"table_action","action":"update_qty","payload":{"id":"l-)"
                                     "\xff\xfe"
                                     R"(","quantity":2}})"
                                     "\n");
    ASSERT_EQ(lines.lines.size(), 1u);
    const DecodeError error = refusal(lines.lines.front());
    EXPECT_EQ(error.kind, DecodeError::Kind::Refused);
    EXPECT_EQ(error.field, (WireError{"payload.id", WireProblem::BadId}));
}

TEST(MessageCodec, NeverWritesANonFiniteNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Encoding throws std::invalid_argument instead of writing a NaN or an infinity.
    EXPECT_THROW(encodeLine(TableAction{UpdateQtyAction{"l-1", nan}}), std::invalid_argument);
    EXPECT_THROW(encodeLine(TableState{{{}}, {{}}, {ShiftRow{"sh", "e", "host", at(9, 0), inf}}}), std::invalid_argument);
}

// checkLinkId yields an empty result for an accepted id, hence the negation. An emoji, sent as a
// valid surrogate pair, passes; a lone high surrogate, NUL, a line feed or U+FFFD does not.
TEST(LinkIds, RefuseWhatNoDeviceMakes)
{
    const struct {
        QString id;
        bool accepted;
    } cases[] = {
        {"6f1c2d0e-9a7b-4c3d-8e2f-0a1b2c3d4e5f", true},
        {"dev-1733000000000", true},
        {QStringLiteral("طاولة-٥"), true},
        {QString(kMaxLinkIdLength, u'a'), true},
        {QString(kMaxLinkIdLength + 1, u'a'), false},
        {"", false},
        {QStringLiteral("a\u0000b"), false},
        {"a\nb", false},
        {QStringLiteral("a\uFFFD"), false},
        {QString(QChar(0xD800)) + u'a', false},
        {QStringLiteral("\U0001F600"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!checkLinkId("id", c.id), c.accepted) << c.id.toStdString();
    // checkFinite rejects only non-finite values; a negative number such as -0.5 passes.
    EXPECT_EQ(checkFinite("q", std::nan("")), (WireError{"q", WireProblem::NotFinite}));
    EXPECT_FALSE(checkFinite("q", -0.5));
}
