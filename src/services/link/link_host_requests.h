#pragma once

#include "database/app_database.h"
#include "documents/item_names.h"
#include "link/messages.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "services/auth/login_throttle.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace norvelle {

class PrinterService;
class TableService;

// The table state as pushed to the devices, with the ids of the open
// sessions in the order read.
struct LinkTableState {
    link::TableState state;
    std::vector<QString> openSessions;
};

struct LinkSnapshot {
    link::Snapshot snapshot;
    std::vector<link::SessionItems> openSessionItems;
};

// What the main cashier answers its devices, apart from the connections:
// sign-ins, snapshots, table state, replayed table actions, closes and
// order tickets. While a tenant is signed in on the main cashier (the table
// service's tenant) only that tenant's tables, sessions, products,
// categories, shift and staff are served or accepted; what names another
// tenant's rows is treated as if they did not exist. A session is opened only
// for a waiter of the staff, and a close whose currency or transfer texts
// are longer than they can be is answered with a failure.
//
// Shared: each request keeps the object, and so its collaborators, alive
// until it ends; one object serves one run of the host.
class LinkHostRequests : public std::enable_shared_from_this<LinkHostRequests> {
public:
    // printer may be null: then no invoice or order ticket is printed and
    // print requests answer false.
    LinkHostRequests(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                     std::shared_ptr<TableService> tableService, std::shared_ptr<PrinterService> printer,
                     std::shared_ptr<const Clock> clock);

    // The host stopped: requests still running write nothing more and
    // answer nothing.
    void retire() { m_retired = true; }
    bool isRetired() const { return m_retired; }

    // The staff sign-in of a device, with the lock-out shared with the main
    // cashier's own sign-in.
    QCoro::Task<link::LoginResult> signIn(link::Login request);
    QCoro::Task<LinkSnapshot> snapshot(std::optional<QString> requestId);
    // The state first, so that it goes out at once; the lines of the open
    // sessions are read after it.
    QCoro::Task<LinkTableState> tableState();
    QCoro::Task<std::vector<link::SessionItems>> activeLines(std::vector<QString> sessionIds);
    // Replays the action through the table service; nothing is answered.
    QCoro::Task<void> replay(link::TableAction action);
    // None when the close failed inside: such a request gets no answer.
    QCoro::Task<std::optional<link::CloseSessionResult>> close(link::CloseSession request);
    // After a close answered with success: the customer's invoice of the
    // session's sale on this main cashier's receipt printer, again for a
    // repeated close. Failures are only logged.
    QCoro::Task<void> printInvoiceAfterClose(QString sessionId);
    QCoro::Task<bool> printOrder(link::PrintTableOrder request);

private:
    std::optional<QString> tenant() const;
    QCoro::Task<ProductsById> productsById();
    QString companyName() const;
    std::optional<QString> receiptPrinter() const;

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<TableService> m_tableService;
    std::shared_ptr<PrinterService> m_printer;
    LoginThrottle m_throttle;
    bool m_retired = false;
};

} // namespace norvelle
