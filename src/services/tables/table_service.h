#pragma once

// Dining tables, one session per visit of a table (a running tab), and the
// order lines of each session. Closing a session turns its active lines into
// one sale, credited to the waiter who opened it.
//
// On a main cashier every change is written here, and the table actions of
// client devices are replayed through applyRemoteAction. On a client device
// each session opening and each change of a line is written to the device's
// own copy first and then handed to the LAN link client, which carries it to
// the main cashier with the ids made here; closing is asked of the main
// cashier, since a client never records a sale.

#include "database/app_database.h"
#include "database/query/live_query.h"
#include "documents/item_names.h"
#include "models/table_results.h"
#include "platform/clock.h"
#include "util/uuid.h"

#include <QException>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace norvelle {

class LanLinkClient;
class SaleService;

// The active lines of one session, oldest first, kept fresh.
using SessionItemsList = std::shared_ptr<db::LiveQuery<std::vector<LocalTableOrderItem>>>;

// What the table service refuses, with its reason; nothing was written.
class TableServiceError : public QException {
public:
    explicit TableServiceError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    void raise() const override { throw *this; }
    TableServiceError* clone() const override { return new TableServiceError(*this); }
    const char* what() const noexcept override { return m_utf8.constData(); }
    const QString& message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A replayed table action whose payload lacks a field or holds one of the
// wrong kind.
class TableActionError : public TableServiceError {
public:
    using TableServiceError::TableServiceError;
    void raise() const override { throw *this; }
    TableActionError* clone() const override { return new TableActionError(*this); }
};

// An argument the service refuses: a quantity or a price that is not a
// finite number, or a table that does not exist. Its message is Arabic.
class TableValueError : public TableServiceError {
public:
    using TableServiceError::TableServiceError;
    void raise() const override { throw *this; }
    TableValueError* clone() const override { return new TableValueError(*this); }
};

class TableService : public std::enable_shared_from_this<TableService> {
public:
    // The LAN link client is given on a client device only. The tenant id
    // (none or empty: no tenant) only stamps new tables.
    TableService(std::shared_ptr<AppDatabase> database, std::shared_ptr<SaleService> sales,
                 std::optional<QString> tenantId, std::shared_ptr<LanLinkClient> lanClient,
                 UuidGenerator newId = newUuid, std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    const std::optional<QString>& tenantId() const { return m_tenantId; }
    bool isClientDevice() const { return m_lanClient != nullptr; }

    // A new "available" table with 4 seats and the trimmed number, read back.
    // Numbers need not be unique.
    QCoro::Task<LocalTable> addTable(QString number);
    // "reserved" <-> "available"; false (and nothing written) for a missing
    // or an occupied table.
    QCoro::Task<bool> toggleReservation(QString tableId);

    QCoro::Task<std::optional<LocalTableSession>> getOpenSessionForTable(QString tableId);
    // The table's open session: the one it has, or a new one (with the given
    // id, when one is given) that makes the table "occupied". Two openings of
    // one table never make two sessions.
    QCoro::Task<LocalTableSession> openSession(QString tableId, QString waiterId, QString shiftId,
                                               std::optional<QString> sessionId = std::nullopt);

    // Writes an active line at the product's current price, unless the
    // quantity is 0 or less or the session is missing or not open. A line id
    // that exists already is overwritten (a replayed add revives a line
    // cancelled in the same open session). Throws TableValueError for a
    // quantity or a price that is not a finite number.
    QCoro::Task<TableOrderResult> addOrderItem(QString sessionId, LocalProduct product, double quantity,
                                               QString employeeId, std::optional<QString> lineId = std::nullopt);
    // A quantity of 0 or less cancels the line instead, with no employee.
    // Throws TableValueError for a quantity that is not a finite number.
    QCoro::Task<void> updateOrderItemQuantity(QString lineId, double quantity);
    QCoro::Task<void> cancelOrderItem(QString lineId, std::optional<QString> employeeId = std::nullopt);

    // Every line of the session, cancelled ones included, oldest first.
    QCoro::Task<std::vector<LocalTableOrderItem>> getAllSessionItems(QString sessionId);
    // The session's active lines, oldest first, again after every change of
    // the order lines. Returned at once; its first rows follow.
    SessionItemsList watchSessionItems(const QString& sessionId) const;

    // Turns the session's active lines into one sale and closes the session,
    // in one transaction: a session closes at most once, so two closes record
    // one sale, and the later one answers with the first one's invoice
    // number. On a client device the main cashier is asked to do it.
    QCoro::Task<TableCloseResult> closeSession(QString sessionId, QString paymentMethod, double discountAmount,
                                               std::optional<QString> bankAccount,
                                               std::optional<QString> transactionRef, ProductsById products,
                                               QString currencyCode = QStringLiteral("SDG"),
                                               QString currencyName = QStringLiteral("جنيه سوداني"),
                                               double exchangeRate = 1.0);

    // Replays a client device's table action on the main cashier:
    // "open_session", "add_item", "update_qty" or "cancel_item"; any other
    // name, an unknown product and an unknown table are dropped. A missing or
    // mistyped field throws TableActionError before anything is written.
    //
    // A device may open a table that has another session open here (it
    // opened the table before it heard of that session, offline say). Its
    // session is then kept closed, without a sale, as one that joined the
    // table's open session: the lines it adds to it go to that session, or,
    // when the table has no open session any more, to the joined session
    // opened again. No line a device saved is dropped for it.
    QCoro::Task<void> applyRemoteAction(QString action, nlohmann::ordered_json payload, ProductsById products);

private:
    // The writes, shared by the screens' calls and the replays; each says
    // whether it wrote. Nothing is sent from here.
    struct Opened {
        std::optional<LocalTableSession> session; // none: no such table
        bool written = false;
    };
    // fromDevice: a client device's replayed action, whose opening of a
    // table that has another session open joins that session, and whose
    // lines for a joined session go to the table's bill.
    QCoro::Task<Opened> writeOpenSession(QString tableId, QString waiterId, QString shiftId,
                                         std::optional<QString> sessionId, bool fromDevice);
    QCoro::Task<bool> writeOrderItem(QString sessionId, LocalProduct product, double quantity, QString employeeId,
                                     QString lineId, bool fromDevice);
    QCoro::Task<void> writeQuantity(QString lineId, double quantity);
    QCoro::Task<void> writeCancel(QString lineId, std::optional<QString> employeeId);
    QCoro::Task<TableCloseResult> closeOnThisDevice(QString sessionId, QString paymentMethod, double discountAmount,
                                                    std::optional<QString> bankAccount,
                                                    std::optional<QString> transactionRef, ProductsById products,
                                                    QString currencyCode, QString currencyName, double exchangeRate);

    // Hands an action to the LAN link client on a client device.
    void send(const QString& action, nlohmann::ordered_json payload) const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<SaleService> m_sales;
    std::optional<QString> m_tenantId;
    std::shared_ptr<LanLinkClient> m_lanClient;
    UuidGenerator m_newId;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
