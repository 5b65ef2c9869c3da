/*
 * Answers a device's requests from the main cashier's own database: sign-ins, snapshots and table
 * state, replayed table actions, closes and printed tickets. The helpers above the class read and
 * filter rows inside one database run. The public coroutines first pin the object with
 * shared_from_this and read through m_database->run. They check m_retired after their last read
 * and before handing anything to the table service or the printer. Every filter uses the tenant
 * read from the table service when the call starts; with no tenant, every row is served.
 */
#include "services/link/link_host_requests.h"
#include "models/row_statuses.h"

#include "documents/invoice_document.h"
#include "documents/table_ticket_document.h"
#include "link/message_codec.h"
#include "services/auth/phone_authentication.h"
#include "services/pos/printer_service.h"
#include "services/tables/table_service.h"

#include <QSet>

namespace norvelle {

namespace {


// The tenant a row must carry to be served: none serves every row.
using Tenant = std::optional<QString>;

// The rows a device is shown: not deleted, and the tenant's when there is one.
template <typename Table>
db::Expr servedRows(Table& table, const Tenant& tenant)
{
    // Soft-deleted rows are always left out. The tenant test is added only when a tenant is set,
    // so with none the filter reduces to "not deleted".
    db::Expr served = table.isDeleted.equals(false);
    if (tenant)
        served = served && table.beneficiaryId.equals(*tenant);
    return served;
}

// The ids of the tenant's tables, deleted ones included: a session belongs
// to the tenant of its table.
QSet<QString> tableIdsOf(db::Session& s, AppDatabase& db, const Tenant& tenant)
{
    auto& t = db.localTables();
    QSet<QString> ids;
    // Unlike servedRows, deleted tables are kept, so sessions of a deleted table still count as
    // the tenant's.
    const auto rows = tenant ? s.get(db::select(t).where(t.beneficiaryId.equals(*tenant))) : s.get(db::select(t));
    for (const LocalTable& row : rows)
        ids.insert(row.id);
    return ids;
}

// The tables, sessions and open shift; the ids of the open sessions, in the
// order read, go to openSessions.
link::TableState readState(db::Session& s, AppDatabase& db, const Tenant& tenant, std::vector<QString>& openSessions)
{
    link::TableState state;
    auto& t = db.localTables();
    // Tables go out in ascending table number.
    for (const LocalTable& row : s.get(db::select(t).where(servedRows(t, tenant)).orderBy({t.number.asc()})))
        state.tables.rows.push_back(link::wireRow(row));

    const QSet<QString> tableIds = tableIdsOf(s, db, tenant);
    auto& sessions = db.localTableSessions();
    // Sessions carry no tenant of their own, so every session is read, oldest opened first, and
    // kept only when its table is in the tenant's set.
    for (const LocalTableSession& row : s.get(db::select(sessions).orderBy({sessions.openedAt.asc()}))) {
        if (tenant && !tableIds.contains(row.tableId))
            continue;
        state.sessions.rows.push_back(link::wireRow(row));
        // Only open sessions are collected, and their ids decide whose lines are read later.
        if (row.status == RowStatus::open)
            openSessions.push_back(row.id);
    }

    auto& shifts = db.localShifts();
    db::Expr open = shifts.status.equals(RowStatus::open);
    if (tenant)
        open = open && shifts.beneficiaryId.equals(*tenant);
    // When more than one shift is open, only the most recently opened one is sent. With none,
    // openShift.row stays unset.
    const auto shift = s.get(db::select(shifts).where(open).orderBy({shifts.openedAt.desc()}).limit(1));
    if (!shift.empty())
        state.openShift.row = link::wireRow(shift.front());
    return state;
}

std::vector<link::SessionItems> readActiveLines(db::Session& s, AppDatabase& db, const std::vector<QString>& sessionIds)
{
    std::vector<link::SessionItems> result;
    auto& items = db.localTableOrderItems();
    // Each requested id yields one entry, in input order, even when it has no active lines. Such
    // an id gets an empty list rather than being skipped.
    for (const QString& id : sessionIds) {
        link::SessionItems lines{id, {}};
        for (const LocalTableOrderItem& line :
             s.get(db::select(items)
                       .where(items.sessionId.equals(id) && items.status.equals(RowStatus::active))
                       .orderBy({items.addedAt.asc()})))
            lines.items.rows.push_back(link::wireRow(line));
        result.push_back(std::move(lines));
    }
    return result;
}

// The tenant key of the table that a replayed or requested change touches:
// the table itself, a session's table or a line's session's table. None
// when the row does not exist.
std::optional<QString> tenantOfTable(db::Session& s, AppDatabase& db, const QString& tableId)
{
    auto& t = db.localTables();
    const auto table = s.getSingleOrNull(db::select(t).where(t.id.equals(tableId)));
    // A missing link anywhere in the chain line → session → table yields none. At the callers,
    // none never equals the tenant, so the request is refused.
    return table ? std::optional(table->beneficiaryId) : std::nullopt;
}

std::optional<QString> tenantOfSession(db::Session& s, AppDatabase& db, const QString& sessionId)
{
    auto& sessions = db.localTableSessions();
    const auto session = s.getSingleOrNull(db::select(sessions).where(sessions.id.equals(sessionId)));
    return session ? tenantOfTable(s, db, session->tableId) : std::nullopt;
}

std::optional<QString> tenantOfLine(db::Session& s, AppDatabase& db, const QString& lineId)
{
    auto& items = db.localTableOrderItems();
    const auto line = s.getSingleOrNull(db::select(items).where(items.id.equals(lineId)));
    return line ? tenantOfSession(s, db, line->sessionId) : std::nullopt;
}

// Whether the id is one of the tenant's staff (of anyone's without a
// tenant). An account deleted since still counts: it names the person who
// served, perhaps while the device was away from the link.
bool isStaffMemberOf(db::Session& s, AppDatabase& db, const QString& employeeId, const Tenant& tenant)
{
    auto& staff = db.localEmployees();
    db::Expr which = staff.id.equals(employeeId);
    if (tenant)
        which = which && staff.beneficiaryId.equals(*tenant);
    // The match is by existence only. There is no deletion filter, so removed accounts still
    // qualify.
    return !s.get(db::select(staff).where(which).limit(1)).empty();
}

// The answer to a close whose currency or transfer texts are longer than
// what they stand for.
const QString kUnfitPaymentTexts = QStringLiteral("بيانات العملة أو التحويل غير صالحة");

} // namespace

LinkHostRequests::LinkHostRequests(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                                   std::shared_ptr<TableService> tableService, std::shared_ptr<PrinterService> printer,
                                   std::shared_ptr<const Clock> clock)
    : m_database(std::move(database)), m_preferences(preferences), m_tableService(std::move(tableService)),
      m_printer(std::move(printer)), m_throttle(preferences, std::move(clock))
{
}

std::optional<QString> LinkHostRequests::tenant() const
{
    const auto& tenant = m_tableService->tenantId();
    // An empty tenant id is treated as no tenant at all, which disables every tenant filter.
    return tenant && !tenant->isEmpty() ? tenant : std::nullopt;
}

QCoro::Task<link::LoginResult> LinkHostRequests::signIn(link::Login request)
{
    const auto self = shared_from_this();
    // The default answer is a failure carrying the wrong-credentials text. Every early return
    // therefore looks like a bad password unless a hold message replaces it.
    link::LoginResult result{request.requestId, false, std::nullopt, kWrongCredentialsMessage};
    const QString& phone = request.phone;
    // A phone that is not phone-shaped matches no account and stays out of
    // the lock-out records, which a stranger could otherwise fill.
    if (!LoginThrottle::isAcceptablePhone(phone))
        co_return result;
    // A number under hold is refused before the password is checked, so even the right password
    // fails until the hold ends.
    if (const auto hold = m_throttle.holdOf(phone)) {
        result.error = hold->message();
        co_return result;
    }
    const PhoneAuthentication match = co_await authenticateByPhone(m_database, phone, request.passwordHash);
    const Tenant only = tenant();
    // Another tenant's staff member counts as a wrong password here.
    if (match.user && (!only || match.user->beneficiaryId == *only)) {
        m_throttle.clear(phone);
        const LocalEmployee& e = *match.user;
        result.success = true;
        // The default error text is cleared so a successful answer carries no error.
        result.error.reset();
        result.employee = link::LinkEmployee{e.id, e.fullName, e.username, e.phone, e.role, e.permissionsJson};
        co_return result;
    }
    // Every number is counted alike, so the answers never tell a device
    // which numbers have accounts here.
    if (const auto hold = m_throttle.recordFailure(phone))
        result.error = hold->message();
    co_return result;
}

QCoro::Task<LinkTableState> LinkHostRequests::tableState()
{
    const auto self = shared_from_this();
    // The tenant is read once here and copied into the lambda. A tenant change during the read
    // does not affect it.
    auto read = m_database->run([db = m_database.get(), tenant = tenant()](db::Session& s) {
        LinkTableState result;
        result.state = readState(s, *db, tenant, result.openSessions);
        return result;
    });
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<link::SessionItems>> LinkHostRequests::activeLines(std::vector<QString> sessionIds)
{
    const auto self = shared_from_this();
    auto read = m_database->run(
        [db = m_database.get(), sessionIds](db::Session& s) { return readActiveLines(s, *db, sessionIds); });
    co_return co_await std::move(read);
}

QCoro::Task<LinkSnapshot> LinkHostRequests::snapshot(std::optional<QString> requestId)
{
    const auto self = shared_from_this();
    auto read = m_database->run([db = m_database.get(), tenant = tenant()](db::Session& s) {
        LinkSnapshot result;
        std::vector<QString> openSessions;
        link::TableState state = readState(s, *db, tenant, openSessions);
        // Lines are read in the same run as the state, so they belong to exactly the sessions just
        // listed as open.
        result.openSessionItems = readActiveLines(s, *db, openSessions);
        result.snapshot.tables = std::move(state.tables);
        result.snapshot.sessions = std::move(state.sessions);
        result.snapshot.openShift = std::move(state.openShift);
        auto& p = db->localProducts();
        for (const LocalProduct& row : s.get(db::select(p).where(servedRows(p, tenant))))
            result.snapshot.products.rows.push_back(link::wireRow(row));
        auto& c = db->localCategories();
        for (const LocalCategory& row : s.get(db::select(c).where(servedRows(c, tenant))))
            result.snapshot.categories.rows.push_back(link::wireRow(row));
        return result;
    });
    LinkSnapshot result = co_await std::move(read);
    // The request id is attached only after the read; a snapshot pushed without a request carries
    // none.
    result.snapshot.requestId = std::move(requestId);
    // An unset company name falls back to a fixed text. The logo stays none when it is unset.
    result.snapshot.hostSettings.row =
        link::HostSettings{m_preferences->getString(QStringLiteral("company_name")).value_or(QStringLiteral("اسم الشركة")),
                           m_preferences->getString(QStringLiteral("company_logo_base64"))};
    co_return result;
}

QCoro::Task<ProductsById> LinkHostRequests::productsById()
{
    // Soft-deleted products too: a line added before the deletion still
    // names its product.
    auto read = m_database->run([db = m_database.get(), tenant = tenant()](db::Session& s) {
        auto& p = db->localProducts();
        ProductsById products;
        const auto rows = tenant ? s.get(db::select(p).where(p.beneficiaryId.equals(*tenant))) : s.get(db::select(p));
        for (const LocalProduct& row : rows)
            products.insert(row.id, row);
        return products;
    });
    co_return co_await std::move(read);
}

QCoro::Task<void> LinkHostRequests::replay(link::TableAction action)
{
    const auto self = shared_from_this();
    // The action is encoded up front because the table service is given its action name and
    // payload from this JSON.
    const nlohmann::ordered_json message = link::encodeJson(link::Message(action));
    if (const Tenant only = tenant()) {
        auto check = m_database->run([db = m_database.get(), &action](db::Session& s) {
            // The owning table is found by the action's kind: an open names the table, an added
            // item names the session, and every other action names the line by a.id.
            return std::visit(
                [&](const auto& a) -> std::optional<QString> {
                    using A = std::decay_t<decltype(a)>;
                    if constexpr (std::is_same_v<A, link::OpenSessionAction>)
                        return tenantOfTable(s, *db, a.tableId);
                    else if constexpr (std::is_same_v<A, link::AddItemAction>)
                        return tenantOfSession(s, *db, a.sessionId);
                    else
                        return tenantOfLine(s, *db, a.id);
                },
                action.action);
        });
        const std::optional<QString> owner = co_await std::move(check);
        // An action on a missing row or on another tenant's row is dropped without any answer.
        if (owner != *only)
            co_return;
    }
    if (const auto* opening = std::get_if<link::OpenSessionAction>(&action.action)) {
        // The session's sale is credited to its waiter.
        auto check = m_database->run([db = m_database.get(), waiter = opening->waiterId, only = tenant()](
                                         db::Session& s) { return isStaffMemberOf(s, *db, waiter, only); });
        if (!co_await std::move(check))
            co_return;
    }
    ProductsById products = co_await productsById();
    // The product read was the last suspension point, so a retirement during it stops the replay
    // before anything is written.
    if (m_retired)
        co_return;
    auto replaying = m_tableService->applyRemoteAction(QString::fromStdString(message.at("action").get<std::string>()),
                                                      message.at("payload"), std::move(products));
    co_await std::move(replaying);
}

QCoro::Task<std::optional<link::CloseSessionResult>> LinkHostRequests::close(link::CloseSession request)
{
    const auto self = shared_from_this();
    const link::CloseSessionPayload& p = request.payload;
    // Oversized texts are rejected before any database read or tenant check.
    if (!p.textsFit())
        co_return link::CloseSessionResult{request.requestId, false, kUnfitPaymentTexts, std::nullopt};
    if (const Tenant only = tenant()) {
        auto check = m_database->run(
            [db = m_database.get(), id = p.sessionId](db::Session& s) { return tenantOfSession(s, *db, id); });
        const std::optional<QString> owner = co_await std::move(check);
        // Unknown here, or another tenant's: answered like any session this
        // main cashier does not have, so the device need not wait out its time.
        if (owner != *only) {
            // The error reuses the table service's own text for an unknown session, so a foreign
            // session cannot be told apart from a missing one.
            const TableCloseResult unknown = TableCloseResult::noSuchSession();
            co_return link::CloseSessionResult{request.requestId, false, unknown.error, std::nullopt};
        }
    }
    ProductsById products = co_await productsById();
    // Retired: none is returned, so this request receives no answer.
    if (m_retired)
        co_return std::nullopt;
    auto closing = m_tableService->closeSession(p.sessionId, p.paymentMethod, p.discountAmount, p.bankAccount,
                                                p.transactionRef, std::move(products), p.currencyCode, p.currencyName,
                                                p.exchangeRate);
    const TableCloseResult closed = co_await std::move(closing);
    link::CloseSessionResult answer{request.requestId, closed.success, closed.error, std::nullopt};
    // The invoice number is set only when the close produced a sale.
    if (closed.saleResult)
        answer.invoiceNumber = closed.saleResult->invoiceNumber;
    co_return answer;
}

QCoro::Task<void> LinkHostRequests::printInvoiceAfterClose(QString sessionId)
{
    const auto self = shared_from_this();
    if (!m_printer)
        co_return;
    auto read = m_database->run([db = m_database.get(), sessionId](db::Session& s) -> std::optional<InvoicePrintout> {
        auto& events = db->localSaleEvents();
        // The first sale event recorded for the session is used; a repeated close finds the same
        // sale again.
        const auto sale = s.get(db::select(events).where(events.tableSessionId.equals(sessionId)).limit(1));
        if (sale.empty())
            return std::nullopt;
        auto& staff = db->localEmployees();
        // Without a matching staff record, nothing is printed.
        if (!s.getSingleOrNull(db::select(staff).where(staff.id.equals(sale.front().employeeId))))
            return std::nullopt;
        InvoicePrintout invoice;
        invoice.event = sale.front();
        auto& items = db->localSaleItems();
        invoice.items = s.get(db::select(items).where(items.saleEventId.equals(invoice.event.eventId)));
        auto& p = db->localProducts();
        // All products are loaded, with no tenant or deletion filter, so every product a sale item
        // names can be looked up.
        for (const LocalProduct& product : s.get(db::select(p)))
            invoice.products.insert(product.id, product);
        return invoice;
    });
    std::optional<InvoicePrintout> invoice = co_await std::move(read);
    if (!invoice)
        co_return;
    invoice->companyName = companyName();
    // An empty or unset logo is skipped. Text that is not valid base64 makes the decode fail, and
    // the invoice is then printed without a logo.
    if (const auto logo = m_preferences->getString(QStringLiteral("company_logo_base64")); logo && !logo->isEmpty()) {
        auto decoded = QByteArray::fromBase64Encoding(logo->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            invoice->logo = *decoded;
    }
    // With no receipt printer configured, none is passed on to the printer service.
    auto printing = m_printer->printInvoice(std::move(*invoice), receiptPrinter());
    co_await std::move(printing);
}

QCoro::Task<bool> LinkHostRequests::printOrder(link::PrintTableOrder request)
{
    const auto self = shared_from_this();
    // With no printer or no item ids, false is answered before any read.
    if (!m_printer || request.itemIds.empty())
        co_return false;
    auto read = m_database->run([db = m_database.get(), request, tenant = tenant()](
                                    db::Session& s) -> std::optional<TableTicketPrintout> {
        auto& sessions = db->localTableSessions();
        const auto session = s.getSingleOrNull(db::select(sessions).where(sessions.id.equals(request.sessionId)));
        if (!session)
            return std::nullopt;
        auto& t = db->localTables();
        const auto table = s.getSingleOrNull(db::select(t).where(t.id.equals(session->tableId)));
        auto& staff = db->localEmployees();
        const auto waiter = s.getSingleOrNull(db::select(staff).where(staff.id.equals(session->waiterId)));
        // A missing table or waiter, or a table of another tenant, yields no ticket.
        if (!table || !waiter || (tenant && table->beneficiaryId != *tenant))
            return std::nullopt;
        // Requested ids are matched only against this session's lines of any status. Ids from
        // other sessions are ignored, and the lines keep the order they were added.
        const QSet<QString> wanted(request.itemIds.begin(), request.itemIds.end());
        TableTicketPrintout ticket{*table, *session, {}, {}, *waiter, {}};
        auto& items = db->localTableOrderItems();
        for (const LocalTableOrderItem& line :
             s.get(db::select(items).where(items.sessionId.equals(session->id)).orderBy({items.addedAt.asc()})))
            if (wanted.contains(line.id))
                ticket.lines.push_back(line);
        // When none of the ids matched, nothing is printed and the request answers false.
        if (ticket.lines.empty())
            return std::nullopt;
        auto& p = db->localProducts();
        for (const LocalProduct& product : s.get(db::select(p)))
            ticket.products.insert(product.id, product);
        return ticket;
    });
    std::optional<TableTicketPrintout> ticket = co_await std::move(read);
    // A retirement during the read stops the print before anything reaches the printer.
    if (!ticket || m_retired)
        co_return false;
    ticket->companyName = companyName();
    auto printing = m_printer->printTableOrderTicket(std::move(*ticket), receiptPrinter());
    // The answer is whatever the printer service reports.
    co_return co_await std::move(printing);
}

QString LinkHostRequests::companyName() const
{
    // Uses the same fallback name as the snapshot's host settings.
    return m_preferences->getString(QStringLiteral("company_name")).value_or(QStringLiteral("اسم الشركة"));
}

std::optional<QString> LinkHostRequests::receiptPrinter() const
{
    return m_preferences->getString(QStringLiteral("customer_receipt_printer"));
}

} // namespace norvelle
