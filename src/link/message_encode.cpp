/*
 * Writes each link message as a JSON object and as the text line that travels. messageType names
 * the message's kind, and start and withRequest open the object with "type" and, where used,
 * "requestId". encodeJson's visitor then adds the remaining keys one by one, so the key order in
 * the output is the order of these assignments. Rows go through rowsJson and optionalRowJson, and
 * table actions through the actionJson overloads. encodeLine turns that JSON into its canonical
 * text and ends it with "\n".
 */
#include "link/message_codec.h"
#include "link/row_codec.h"

#include "util/canonical_json.h"

namespace norvelle::link {

using namespace detail;

namespace {

// Lets std::visit take one lambda per alternative; a message kind without a lambda fails to
// compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

Json start(const char* type)
{
    // Every object starts with "type", so it is first in the ordered output.
    return {{"type", type}};
}

Json withRequest(const char* type, const std::optional<QString>& requestId)
{
    Json json = start(type);
    // requestId is written even when the message has none, in whatever form optionalTextJson gives
    // for absence, so its key always follows "type".
    json["requestId"] = optionalTextJson(requestId);
    return json;
}

Json actionJson(const OpenSessionAction& a)
{
    // The action name and its payload come back as two keys to be merged beside "type"; the
    // payload keys mirror what tableAction in the decoder reads.
    return {{"action", "open_session"},
            {"payload",
             {{"id", toJsonString(a.id)},
              {"tableId", toJsonString(a.tableId)},
              {"waiterId", toJsonString(a.waiterId)},
              {"shiftId", toJsonString(a.shiftId)}}}};
}

Json actionJson(const AddItemAction& a)
{
    return {{"action", "add_item"},
            {"payload",
             {{"id", toJsonString(a.id)},
              {"sessionId", toJsonString(a.sessionId)},
              {"productId", toJsonString(a.productId)},
              {"employeeId", toJsonString(a.employeeId)},
              {"quantity", a.quantity}}}};
}

Json actionJson(const UpdateQtyAction& a)
{
    return {{"action", "update_qty"}, {"payload", {{"id", toJsonString(a.id)}, {"quantity", a.quantity}}}};
}

Json actionJson(const CancelItemAction& a)
{
    return {{"action", "cancel_item"},
            {"payload", {{"id", toJsonString(a.id)}, {"employeeId", optionalTextJson(a.employeeId)}}}};
}

Json employeeJson(const LinkEmployee& e)
{
    return {{"id", toJsonString(e.id)},
            {"fullName", toJsonString(e.fullName)},
            {"username", toJsonString(e.username)},
            {"phone", optionalTextJson(e.phone)},
            {"role", toJsonString(e.role)},
            {"permissionsJson", toJsonString(e.permissionsJson)}};
}

} // namespace

const char* messageType(const Message& message)
{
    // These names must match kReaders in the decoder, or the receiver reads the message as an
    // unknown type.
    return std::visit(Overloaded{
                          [](const Hello&) { return "hello"; },
                          [](const HelloAck&) { return "hello_ack"; },
                          [](const Login&) { return "login"; },
                          [](const LoginResult&) { return "login_result"; },
                          [](const SnapshotRequest&) { return "snapshot_request"; },
                          [](const Snapshot&) { return "snapshot"; },
                          [](const TableAction&) { return "table_action"; },
                          [](const CloseSession&) { return "close_session"; },
                          [](const CloseSessionResult&) { return "close_session_result"; },
                          [](const PrintTableOrder&) { return "print_table_order"; },
                          [](const PrintTableOrderResult&) { return "print_table_order_result"; },
                          [](const TableState&) { return "table_state"; },
                          [](const SessionItems&) { return "session_items"; },
                      },
                      message);
}

Json encodeJson(const Message& message)
{
    // The type is computed once and captured by each lambda.
    const char* type = messageType(message);
    return std::visit(
        Overloaded{
            [&](const Hello& m) {
                Json json = start(type);
                json["token"] = toJsonString(m.token);
                json["deviceId"] = toJsonString(m.deviceId);
                json["deviceName"] = toJsonString(m.deviceName);
                return json;
            },
            [&](const HelloAck& m) {
                Json json = start(type);
                json["status"] = m.connected ? "connected" : "rejected";
                // A reason is written only on a rejection; a reason on an accepted ack is dropped.
                if (!m.connected && m.reason)
                    json["reason"] = toJsonString(*m.reason);
                return json;
            },
            [&](const Login& m) {
                Json json = withRequest(type, m.requestId);
                json["phone"] = toJsonString(m.phone);
                json["passwordHash"] = toJsonString(m.passwordHash);
                return json;
            },
            [&](const LoginResult& m) {
                Json json = withRequest(type, m.requestId);
                json["success"] = m.success;
                // Employee and error are left out when absent, unlike CloseSessionResult, which
                // always writes both its optional texts.
                if (m.employee)
                    json["employee"] = employeeJson(*m.employee);
                if (m.error)
                    json["error"] = toJsonString(*m.error);
                return json;
            },
            [&](const SnapshotRequest& m) { return withRequest(type, m.requestId); },
            [&](const Snapshot& m) {
                Json json = withRequest(type, m.requestId);
                // Only the rows of each list are written.
                json["tables"] = rowsJson(m.tables.rows);
                json["sessions"] = rowsJson(m.sessions.rows);
                json["products"] = rowsJson(m.products.rows);
                json["categories"] = rowsJson(m.categories.rows);
                json["openShift"] = optionalRowJson(m.openShift);
                // Without settings the key is left out, which the decoder reads as absent, so the
                // receiver keeps its own copy.
                if (m.hostSettings.row) {
                    json["hostSettings"] = {{"companyName", toJsonString(m.hostSettings.row->companyName)},
                                            {"logoBase64", optionalTextJson(m.hostSettings.row->logoBase64)}};
                }
                return json;
            },
            [&](const TableAction& m) {
                Json json = start(type);
                // update merges the returned action and payload keys after "type".
                json.update(std::visit([](const auto& a) { return actionJson(a); }, m.action));
                return json;
            },
            [&](const CloseSession& m) {
                Json json = withRequest(type, m.requestId);
                const CloseSessionPayload& p = m.payload;
                // Every payload field is written, defaults included, so the receiver never falls
                // back to its own defaults.
                json["payload"] = {{"sessionId", toJsonString(p.sessionId)},
                                   {"paymentMethod", toJsonString(p.paymentMethod)},
                                   {"discountAmount", p.discountAmount},
                                   {"currencyCode", toJsonString(p.currencyCode)},
                                   {"currencyName", toJsonString(p.currencyName)},
                                   {"exchangeRate", p.exchangeRate},
                                   {"bankAccount", optionalTextJson(p.bankAccount)},
                                   {"transactionRef", optionalTextJson(p.transactionRef)}};
                return json;
            },
            [&](const CloseSessionResult& m) {
                Json json = withRequest(type, m.requestId);
                json["success"] = m.success;
                json["error"] = optionalTextJson(m.error);
                json["invoiceNumber"] = optionalTextJson(m.invoiceNumber);
                return json;
            },
            [&](const PrintTableOrder& m) {
                Json json = withRequest(type, m.requestId);
                // The array is written even when empty, so "itemIds" is always present.
                Json ids = Json::array();
                for (const QString& id : m.itemIds)
                    ids.push_back(toJsonString(id));
                json["payload"] = {{"sessionId", toJsonString(m.sessionId)}, {"itemIds", std::move(ids)}};
                return json;
            },
            [&](const PrintTableOrderResult& m) {
                Json json = withRequest(type, m.requestId);
                json["success"] = m.success;
                return json;
            },
            [&](const TableState& m) {
                // TableState has no requestId: it is pushed to devices, not sent as an answer.
                Json json = start(type);
                json["tables"] = rowsJson(m.tables.rows);
                json["sessions"] = rowsJson(m.sessions.rows);
                json["openShift"] = optionalRowJson(m.openShift);
                return json;
            },
            [&](const SessionItems& m) {
                Json json = start(type);
                json["sessionId"] = toJsonString(m.sessionId);
                // The receiver sets each row's sessionId from this top-level one.
                json["items"] = rowsJson(m.items.rows);
                return json;
            },
        },
        message);
}

QByteArray encodeLine(const Message& message)
{
    // The newline ends the message for the receiver's line buffer, which cuts the stream at "\n".
    QByteArray line = QByteArray::fromStdString(canonicalJson(encodeJson(message)));
    line.append('\n');
    return line;
}

} // namespace norvelle::link
