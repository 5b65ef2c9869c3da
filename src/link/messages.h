#pragma once

// Every message of the LAN link between a main cashier (M) and its client
// and waiter devices (C). Each travels as one JSON object on one line; the
// codec (link/message_codec.h) writes and reads them.

#include "link/wire_rows.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace norvelle::link {

// Why a main cashier refuses a hello.
inline constexpr char kRejectInvalidToken[] = "invalid_token";
inline constexpr char kRejectDeviceLimit[] = "device_limit_reached";

// C → M, the first line on every connection. Read leniently: a missing
// token or device id reads as "", a missing device name as "جهاز ويتر".
struct Hello {
    QString token;
    QString deviceId;
    QString deviceName;

    bool operator==(const Hello&) const = default;
};

// M → C. A rejection carries its reason and is followed by the close.
struct HelloAck {
    bool connected = false;
    std::optional<QString> reason;

    bool operator==(const HelloAck&) const = default;
};

// C → M. The phone is read trimmed; missing fields read as "".
struct Login {
    std::optional<QString> requestId;
    QString phone;
    QString passwordHash; // lowercase hex SHA-256 of the password's UTF-8 bytes

    bool operator==(const Login&) const = default;
};

struct LinkEmployee {
    QString id;
    QString fullName;
    QString username;
    std::optional<QString> phone;
    QString role;
    QString permissionsJson;

    bool operator==(const LinkEmployee&) const = default;
};

// M → C. An employee object that lacks one of its texts reads as none.
struct LoginResult {
    std::optional<QString> requestId;
    bool success = false;
    std::optional<LinkEmployee> employee; // on success
    std::optional<QString> error;         // on failure: the Arabic reason

    bool operator==(const LoginResult&) const = default;
};

// C → M.
struct SnapshotRequest {
    std::optional<QString> requestId;

    bool operator==(const SnapshotRequest&) const = default;
};

struct HostSettings {
    QString companyName;               // "اسم الشركة" when missing
    std::optional<QString> logoBase64; // the logo image as Base64 text

    bool operator==(const HostSettings&) const = default;
};

// M → the asking C. Order lines come separately, in SessionItems.
struct Snapshot {
    std::optional<QString> requestId;
    RowList<TableRow> tables;
    RowList<SessionRow> sessions;
    RowList<ProductRow> products;
    RowList<CategoryRow> categories;
    OptionalRow<ShiftRow> openShift;
    // Absent when the message has none (or not an object): the receiver
    // then leaves its copy of the host's settings as it is.
    OptionalRow<HostSettings> hostSettings;

    bool operator==(const Snapshot&) const = default;
};

// The table actions a device replays on the main cashier. Every id is
// checked before the action is decoded; quantities are finite.
struct OpenSessionAction {
    QString id; // the new session's id
    QString tableId;
    QString waiterId;
    QString shiftId;

    bool operator==(const OpenSessionAction&) const = default;
};

struct AddItemAction {
    QString id; // the new line's id
    QString sessionId;
    QString productId;
    QString employeeId;
    double quantity = 0; // the main cashier takes its own product's price

    bool operator==(const AddItemAction&) const = default;
};

struct UpdateQtyAction {
    QString id; // the line's id
    double quantity = 0;

    bool operator==(const UpdateQtyAction&) const = default;
};

struct CancelItemAction {
    QString id; // the line's id
    std::optional<QString> employeeId;

    bool operator==(const CancelItemAction&) const = default;
};

// C → M, never answered.
struct TableAction {
    std::variant<OpenSessionAction, AddItemAction, UpdateQtyAction, CancelItemAction> action;

    bool operator==(const TableAction&) const = default;
};

struct CloseSessionPayload {
    QString sessionId;
    QString paymentMethod; // "cash" or "bank_transfer"
    double discountAmount = 0;
    QString currencyCode = QStringLiteral("SDG");
    QString currencyName = QStringLiteral("جنيه سوداني");
    double exchangeRate = 1;
    std::optional<QString> bankAccount;
    std::optional<QString> transactionRef;

    // Whether the texts are no longer than what they stand for allows, before
    // a sale carries them into the books and the cloud.
    bool textsFit() const
    {
        const auto typed = [](const std::optional<QString>& text) {
            return !text || text->size() <= kMaxTypedTextLength;
        };
        return currencyCode.size() <= kMaxCurrencyCodeLength && typed(currencyName) && typed(bankAccount)
            && typed(transactionRef);
    }

    bool operator==(const CloseSessionPayload&) const = default;
};

// C → M. One with a payload that cannot be read is not decoded, and so
// never answered.
struct CloseSession {
    std::optional<QString> requestId;
    CloseSessionPayload payload;

    bool operator==(const CloseSession&) const = default;
};

// M → C.
struct CloseSessionResult {
    std::optional<QString> requestId;
    bool success = false;
    std::optional<QString> error;         // the Arabic reason of a failure
    std::optional<QString> invoiceNumber; // of the recorded sale

    bool operator==(const CloseSessionResult&) const = default;
};

// C → M. One with a payload that cannot be read decodes as a DecodeError
// that keeps the requestId: the main cashier still answers, with false.
struct PrintTableOrder {
    std::optional<QString> requestId;
    QString sessionId;
    std::vector<QString> itemIds; // order-line ids

    bool operator==(const PrintTableOrder&) const = default;
};

// M → C. True only when the ticket was handed to the printer.
struct PrintTableOrderResult {
    std::optional<QString> requestId;
    bool success = false;

    bool operator==(const PrintTableOrderResult&) const = default;
};

// M → every admitted C, whenever tables, order lines or shifts change.
struct TableState {
    RowList<TableRow> tables;
    RowList<SessionRow> sessions;
    OptionalRow<ShiftRow> openShift;

    bool operator==(const TableState&) const = default;
};

// M → every admitted C, one per open session right after each TableState.
// Each line's sessionId is the message's.
struct SessionItems {
    QString sessionId;
    RowList<OrderLineRow> items; // the session's active lines; empty means none

    bool operator==(const SessionItems&) const = default;
};

using Message = std::variant<Hello, HelloAck, Login, LoginResult, SnapshotRequest, Snapshot, TableAction,
                             CloseSession, CloseSessionResult, PrintTableOrder, PrintTableOrderResult, TableState,
                             SessionItems>;

} // namespace norvelle::link
