/*
 * Reads one line of text into a link message. decodeLine parses the line as JSON and requires a
 * top-level object. It finds the reader for the object's "type" in kReaders and calls it with the
 * current time that row readers fall back on. A field that cannot be read is thrown as Refused,
 * and decodeLine turns that into a DecodeError keeping the type, the requestId and the field. Some
 * parts are read leniently instead: missing texts take defaults, and an unreadable employee or
 * host settings leaves the rest of the message intact.
 */
#include "link/message_codec.h"
#include "link/row_codec.h"
#include "util/outside_json.h"

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace norvelle::link {

using namespace detail;

namespace {

std::optional<QString> requestIdOf(const Json& json)
{
    return optionalTextForm(json, "requestId");
}

// The payload object; missing or null reads as empty, so that its required
// fields are the ones refused.
const Json& payloadOf(const Json& json)
{
    // Static so the returned reference outlives the call; a missing payload then fails on its
    // first required field rather than here.
    static const Json empty = Json::object();
    const auto it = json.find("payload");
    if (it == json.end() || it->is_null())
        return empty;
    if (!it->is_object())
        throw Refused{WireError{QStringLiteral("payload"), WireProblem::WrongType}};
    return *it;
}

Message hello(const Json& json, const QDateTime&)
{
    return Hello{textFormOr(json, "token", QString()), textFormOr(json, "deviceId", QString()),
                 textFormOr(json, "deviceName", QStringLiteral("جهاز ويتر"))};
}

Message helloAck(const Json& json, const QDateTime&)
{
    // Any status other than exactly "connected", a missing one included, reads as a rejection.
    return HelloAck{textFormOr(json, "status", QString()) == u"connected", optionalTextForm(json, "reason")};
}

Message login(const Json& json, const QDateTime&)
{
    return Login{requestIdOf(json), textFormOr(json, "phone", QString()).trimmed(),
                 textFormOr(json, "passwordHash", QString())};
}

std::optional<LinkEmployee> employee(const Json& json)
{
    const auto it = json.find("employee");
    if (it == json.end() || !it->is_object())
        return std::nullopt;
    const FieldReader f(*it, QStringLiteral("employee"));
    // A refused employee field drops the whole employee instead of refusing the message, so the
    // login result still carries its success and error.
    try {
        return LinkEmployee{f.id("id"),           f.text("fullName"), f.text("username"),
                            f.optionalText("phone"), f.text("role"),   f.text("permissionsJson")};
    } catch (const Refused&) {
        return std::nullopt;
    }
}

Message loginResult(const Json& json, const QDateTime&)
{
    return LoginResult{requestIdOf(json), isTrue(json, "success"), employee(json), optionalTextForm(json, "error")};
}

Message snapshotRequest(const Json& json, const QDateTime&)
{
    return SnapshotRequest{requestIdOf(json)};
}

OptionalRow<HostSettings> hostSettings(const Json& json)
{
    OptionalRow<HostSettings> result;
    const auto it = json.find("hostSettings");
    if (it == json.end() || !it->is_object())
        return result;
    const FieldReader f(*it, QStringLiteral("hostSettings"));
    // Unlike the employee, the failure is kept in result.error beside an empty row, and the
    // snapshot still decodes.
    try {
        result.row = HostSettings{f.textOr("companyName", QStringLiteral("اسم الشركة")), f.optionalText("logoBase64")};
    } catch (const Refused& refused) {
        result.error = refused.error;
    }
    return result;
}

Message snapshot(const Json& json, const QDateTime& now)
{
    return Snapshot{requestIdOf(json),
                    readRowList<TableRow>(json, "tables", now),
                    readRowList<SessionRow>(json, "sessions", now),
                    readRowList<ProductRow>(json, "products", now),
                    readRowList<CategoryRow>(json, "categories", now),
                    readOptionalRow<ShiftRow>(json, "openShift", now),
                    hostSettings(json)};
}

Message tableAction(const Json& json, const QDateTime&)
{
    const QString action = textFormOr(json, "action", QString());
    // The payload is read before the action is checked, so a payload that is present but not an
    // object is refused as "payload" even when the action is unknown.
    const FieldReader f(payloadOf(json), QStringLiteral("payload"));
    if (action == u"open_session")
        return TableAction{OpenSessionAction{f.id("id"), f.id("tableId"), f.id("waiterId"), f.id("shiftId")}};
    if (action == u"add_item") {
        return TableAction{
            AddItemAction{f.id("id"), f.id("sessionId"), f.id("productId"), f.id("employeeId"), f.real("quantity")}};
    }
    if (action == u"update_qty")
        return TableAction{UpdateQtyAction{f.id("id"), f.real("quantity")}};
    if (action == u"cancel_item")
        return TableAction{CancelItemAction{f.id("id"), f.optionalId("employeeId")}};
    // An action not listed above refuses the message under "action", not as an unknown type.
    throw Refused{WireError{QStringLiteral("action"), WireProblem::NotAllowed}};
}

Message closeSession(const Json& json, const QDateTime&)
{
    const FieldReader f(payloadOf(json), QStringLiteral("payload"));
    CloseSessionPayload p;
    p.sessionId = f.id("sessionId");
    p.paymentMethod = f.oneOf("paymentMethod", {"cash", "bank_transfer"});
    // Each optional field defaults to what CloseSessionPayload starts with: missing keys leave an
    // exchange rate of 1 and the currency code "SDG".
    p.discountAmount = f.realOr("discountAmount", p.discountAmount);
    p.currencyCode = f.textOr("currencyCode", p.currencyCode);
    p.currencyName = f.textOr("currencyName", p.currencyName);
    p.exchangeRate = f.realOr("exchangeRate", p.exchangeRate);
    p.bankAccount = f.optionalText("bankAccount");
    p.transactionRef = f.optionalText("transactionRef");
    return CloseSession{requestIdOf(json), std::move(p)};
}

Message closeSessionResult(const Json& json, const QDateTime&)
{
    return CloseSessionResult{requestIdOf(json), isTrue(json, "success"), optionalTextForm(json, "error"),
                              optionalTextForm(json, "invoiceNumber")};
}

Message printTableOrder(const Json& json, const QDateTime&)
{
    const FieldReader f(payloadOf(json), QStringLiteral("payload"));
    PrintTableOrder message{requestIdOf(json), f.id("sessionId"), {}};
    // itemIds may be absent, leaving the list empty; when present it must be an array of strings
    // whose every element passes checkLinkId, and any bad element refuses the whole message.
    if (const Json* ids = f.find("itemIds")) {
        if (!ids->is_array())
            f.refuse("itemIds", WireProblem::WrongType);
        for (const Json& id : *ids) {
            if (!id.is_string())
                f.refuse("itemIds", WireProblem::WrongType);
            QString text = fromJsonString(id);
            if (checkLinkId(QString(), text))
                f.refuse("itemIds", WireProblem::BadId);
            message.itemIds.push_back(std::move(text));
        }
    }
    return message;
}

Message printTableOrderResult(const Json& json, const QDateTime&)
{
    return PrintTableOrderResult{requestIdOf(json), isTrue(json, "success")};
}

Message tableState(const Json& json, const QDateTime& now)
{
    return TableState{readRowList<TableRow>(json, "tables", now), readRowList<SessionRow>(json, "sessions", now),
                      readOptionalRow<ShiftRow>(json, "openShift", now)};
}

Message sessionItems(const Json& json, const QDateTime& now)
{
    // The session id sits at the top level, not in a payload, so the reader is given an empty
    // name; the field is required and refuses the message when unreadable.
    const QString sessionId = FieldReader(json, QString()).id("sessionId");
    RowList<OrderLineRow> items = readRowList<OrderLineRow>(json, "items", now);
    // Every row's sessionId is overwritten with the message's, whatever the row itself carried.
    for (OrderLineRow& row : items.rows)
        row.sessionId = sessionId;
    return SessionItems{sessionId, std::move(items)};
}

using Reader = Message (*)(const Json&, const QDateTime&);

// These names must match those messageType gives in the encoder; a kind missing here decodes as
// UnknownType.
const std::pair<std::string_view, Reader> kReaders[] = {
    {"hello", hello},
    {"hello_ack", helloAck},
    {"login", login},
    {"login_result", loginResult},
    {"snapshot_request", snapshotRequest},
    {"snapshot", snapshot},
    {"table_action", tableAction},
    {"close_session", closeSession},
    {"close_session_result", closeSessionResult},
    {"print_table_order", printTableOrder},
    {"print_table_order_result", printTableOrderResult},
    {"table_state", tableState},
    {"session_items", sessionItems},
};

} // namespace

Decoded decodeLine(QStringView line, const QDateTime& now)
{
    // The JSON parser takes bytes, so the line goes back to UTF-8 first.
    const QByteArray utf8 = line.toUtf8();
    const Json json = parseOutsideJson<Json>(std::string_view(utf8.constData(), size_t(utf8.size())));
    // A parse failure yields a discarded value; both it and a non-object give a NotAnObject with
    // no type or requestId.
    if (json.is_discarded() || !json.is_object())
        return DecodeError{DecodeError::Kind::NotAnObject, QString(), std::nullopt, std::nullopt};
    // A missing "type" reads as "", which matches no reader.
    const QString type = textFormOr(json, "type", QString());
    const std::string typeKey = type.toStdString();
    for (const auto& [name, read] : kReaders) {
        if (name != typeKey)
            continue;
        try {
            return read(json, now);
        } catch (const Refused& refused) {
            // The requestId is read again from the raw JSON, so a refused request can still be
            // answered.
            return DecodeError{DecodeError::Kind::Refused, type, requestIdOf(json), refused.error};
        } catch (const std::exception&) {
            // A reader has no other way to fail; should one appear, the line
            // is still only refused.
            return DecodeError{DecodeError::Kind::Refused, type, requestIdOf(json), std::nullopt};
        }
    }
    // Unknown types carry no requestId.
    return DecodeError{DecodeError::Kind::UnknownType, type, std::nullopt, std::nullopt};
}

} // namespace norvelle::link
