/*
 * Runs dining tables: the tables, their sessions, and the order lines of each session, and turns
 * an open session into a sale when it closes. Local calls write in a database transaction and
 * then, when something new was written, send the same action through the LAN client.
 * applyRemoteAction replays another device's actions through the same write helpers, marked as
 * coming from a device, and sends nothing on. A table's status moves between available, reserved
 * and occupied. On the device that records sales, the sale's own transaction claims the session,
 * and the close retries when the lines change underneath it.
 */
#include "services/tables/table_service.h"
#include "models/row_statuses.h"

#include "services/link/lan_link_client.h"
#include "services/pos/order_line_texts.h"
#include "services/pos/sale_service.h"
#include "util/json_values.h"

#include <atomic>
#include <cmath>

namespace norvelle {

namespace {

// Status texts as stored in table, session and line rows; kClosed marks both sold sessions and
// join records.
const QString kAvailable = QStringLiteral("available");
const QString kOccupied = QStringLiteral("occupied");
const QString kReserved = QStringLiteral("reserved");
const QString kSessionOpen = QStringLiteral("open");
const QString kClosed = QStringLiteral("closed");
const QString kCancelled = QStringLiteral("cancelled");

const QString kNoActiveLines = QStringLiteral("لا توجد طلبات نشطة لإغلاق حساب هذه الطاولة");
const QString kLinesKeptChanging = QStringLiteral("تغيّرت طلبات الطاولة أثناء إغلاق الحساب. حاول مجدداً.");
const QString kNoSuchTable = QStringLiteral("الطاولة غير موجودة");
const QString kDeletedProduct = QStringLiteral("صنف محذوف");

// A close whose lines change under it is tried again with the new lines;
// this many times at most.
constexpr int kCloseAttempts = 3;

// None when no session has the id, whatever its status.
std::optional<LocalTableSession> sessionById(db::Session& s, AppDatabase& db, const QString& id)
{
    auto& sessions = db.localTableSessions();
    return s.getSingleOrNull(db::select(sessions).where(sessions.id.equals(id)));
}

// Used by opening, joining and reopening to decide whether the table already has a session that
// takes its lines.
std::optional<LocalTableSession> openSessionOf(db::Session& s, AppDatabase& db, const QString& tableId)
{
    auto& sessions = db.localTableSessions();
    const auto rows =
        s.get(db::select(sessions).where(sessions.tableId.equals(tableId) && sessions.status.equals(kSessionOpen)).limit(1));
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

// The close compares this list with == against the lines it priced, so any line that is added,
// cancelled or changed in between makes the two differ.
std::vector<LocalTableOrderItem> activeLines(db::Session& s, AppDatabase& db, const QString& sessionId)
{
    auto& items = db.localTableOrderItems();
    return s.get(db::select(items)
                     .where(items.sessionId.equals(sessionId) && items.status.equals(RowStatus::active))
                     .orderBy({items.addedAt.asc()}));
}

// The line, when its session is still open: a closed session's lines were
// sold with it and stay as they were.
std::optional<LocalTableOrderItem> lineOfOpenSession(db::Session& s, AppDatabase& db, const QString& lineId)
{
    auto& items = db.localTableOrderItems();
    auto line = s.getSingleOrNull(db::select(items).where(items.id.equals(lineId)));
    if (!line)
        return std::nullopt;
    // A line whose session row cannot be found counts as not open and is left alone.
    const auto session = sessionById(s, db, line->sessionId);
    if (!session || session->status != kSessionOpen)
        return std::nullopt;
    return line;
}

// Only the status and the update time go into the change.
void setTableStatus(db::Session& s, AppDatabase& db, const QString& tableId, const QString& status,
                    const QDateTime& now)
{
    LocalTablesCompanion change;
    change.status = status;
    change.updatedAt = now;
    s.update(db.localTables().id.equals(tableId), change);
}

// A device's opening of a table that had another session open here already
// (both opened it before this main cashier heard of either): kept closed,
// without a sale, so that the lines the device adds under its id join the
// table's bill instead of being lost.
bool joinedAnother(const LocalTableSession& session)
{
    // A sold session carries its sale's event id, which tells it apart from a join record that was
    // closed with no sale.
    return session.status == kClosed && !session.saleEventId;
}

void writeJoinedSession(db::Session& s, const QString& id, const QString& tableId, const QString& waiterId,
                        const QString& shiftId, const QDateTime& now)
{
    // Written closed from the start so openSessionOf never picks it; closedAt is the moment of the
    // join.
    auto row = LocalTableSessionsCompanion::insert(id, tableId, waiterId, shiftId, now);
    row.status = kClosed;
    row.closedAt = std::optional<QDateTime>(now);
    row.saleEventId = std::nullopt;
    row.paymentMethod = std::nullopt;
    s.insert(row);
}

// Where a device's line for a joined session goes: the table's open
// session; when the table has none any more, the joined session itself,
// opened again, so the line still reaches a bill.
LocalTableSession sessionForJoined(db::Session& s, AppDatabase& db, const LocalTableSession& joined,
                                   const QDateTime& now)
{
    if (auto open = openSessionOf(s, db, joined.tableId))
        return *open;
    // Reopening clears closedAt and marks the table occupied, the same state a fresh opening
    // writes.
    LocalTableSessionsCompanion reopening;
    reopening.status = kSessionOpen;
    reopening.closedAt = std::optional<QDateTime>();
    s.update(db.localTableSessions().id.equals(joined.id), reopening);
    setTableStatus(s, db, joined.tableId, kOccupied, now);
    // Read back so the caller sees the reopened status; the row was found by the caller in this
    // same transaction.
    return *sessionById(s, db, joined.id);
}

// The fields of a replayed action. A missing field or one of another kind
// stops the replay before anything is written.
QString requiredText(const nlohmann::ordered_json& payload, const char* key)
{
    const auto found = payload.find(key);
    if (found == payload.end() || !found->is_string())
        throw TableActionError(QStringLiteral("table action without the text field \"%1\"").arg(QLatin1String(key)));
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> optionalText(const nlohmann::ordered_json& payload, const char* key)
{
    const auto found = payload.find(key);
    // Null counts as absent; any other non-text value still throws through requiredText.
    if (found == payload.end() || found->is_null())
        return std::nullopt;
    return requiredText(payload, key);
}

double requiredNumber(const nlohmann::ordered_json& payload, const char* key)
{
    const auto found = payload.find(key);
    // Integers and floats both pass and are read as double, so 2 becomes 2.0.
    if (found == payload.end() || !found->is_number())
        throw TableActionError(QStringLiteral("table action without the number field \"%1\"").arg(QLatin1String(key)));
    return found->get<double>();
}

void requireFiniteQuantity(double quantity)
{
    // Rejects only NaN and the infinities; zero and negative values pass here and are handled by
    // the callers.
    if (!std::isfinite(quantity))
        throw TableValueError(OrderLineText::badQuantity);
}

} // namespace

// An empty tenant id is stored as none. A missing id generator or clock gets the same defaults as
// elsewhere.
TableService::TableService(std::shared_ptr<AppDatabase> database, std::shared_ptr<SaleService> sales,
                           std::optional<QString> tenantId, std::shared_ptr<LanLinkClient> lanClient,
                           UuidGenerator newId, std::shared_ptr<const Clock> clock)
    : m_database(std::move(database)),
      m_sales(std::move(sales)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_lanClient(std::move(lanClient)),
      m_newId(newId ? std::move(newId) : UuidGenerator(newUuid)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

QCoro::Task<LocalTable> TableService::addTable(QString number)
{
    // Each coroutine holds a shared_ptr to the service across its awaits, so the service must be
    // owned by a shared_ptr and outlives the transaction.
    const auto self = shared_from_this();
    // The number is trimmed; new tables start available with 4 seats.
    auto row = LocalTablesCompanion::insert(m_newId(), number.trimmed(), m_clock->now());
    row.beneficiaryId = m_tenantId.value_or(QString());
    row.seats = 4;
    row.status = kAvailable;
    auto job = [db = m_database.get(), row](db::Session& s) {
        s.insert(row);
        auto& tables = db->localTables();
        // Read back inside the same transaction, so the caller gets the stored row with the
        // database's defaults filled in.
        return s.getSingle(db::select(tables).where(tables.id.equals(row.id.value())));
    };
    auto task = m_database->transaction(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<bool> TableService::toggleReservation(QString tableId)
{
    const auto self = shared_from_this();
    auto job = [db = m_database.get(), tableId, now = m_clock->now()](db::Session& s) {
        auto& tables = db->localTables();
        const auto table = s.getSingleOrNull(db::select(tables).where(tables.id.equals(tableId)));
        // An occupied table can be neither reserved nor freed here; a missing table also gives
        // false.
        if (!table || table->status == kOccupied)
            return false;
        // Flips between the two states: a reserved table becomes available, and any other status
        // that is not occupied becomes reserved.
        setTableStatus(s, *db, tableId, table->status == kReserved ? kAvailable : kReserved, now);
        return true;
    };
    auto task = m_database->transaction(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<LocalTableSession>> TableService::getOpenSessionForTable(QString tableId)
{
    const auto self = shared_from_this();
    auto job = [db = m_database.get(), tableId](db::Session& s) { return openSessionOf(s, *db, tableId); };
    // A plain read through run, not a transaction.
    auto task = m_database->run(std::move(job));
    co_return co_await std::move(task);
}

// Gives back the session that now serves the table and whether this call wrote a new open one; no
// session means no such table.
QCoro::Task<TableService::Opened> TableService::writeOpenSession(QString tableId, QString waiterId, QString shiftId,
                                                                 std::optional<QString> sessionId, bool fromDevice)
{
    const auto self = shared_from_this();
    const QDateTime now = m_clock->now();
    // A caller-given id lets a replay create the session under the same id the sending device
    // used.
    const QString id = sessionId ? *sessionId : m_newId();
    // The look-up and the writes are one transaction, so two openings of one
    // table (a replay and a local tap) cannot both write an open session.
    auto job = [db = m_database.get(), tableId, waiterId, shiftId, id, now, fromDevice](db::Session& s) -> Opened {
        auto& tables = db->localTables();
        if (!s.getSingleOrNull(db::select(tables).where(tables.id.equals(tableId))))
            return {};
        if (auto open = openSessionOf(s, *db, tableId)) {
            // A device opening a table that is already open gets a join record under its own id,
            // unless that id exists already. The caller always receives the table's own open
            // session.
            if (fromDevice && open->id != id && !sessionById(s, *db, id))
                writeJoinedSession(s, id, tableId, waiterId, shiftId, now);
            // written stays false, so openSession sends nothing for a table that was open already.
            return {std::move(open), false};
        }
        // An id that exists already (a replayed opening after the close)
        // never reopens that session.
        if (auto existing = sessionById(s, *db, id))
            return {std::move(existing), false};
        auto row = LocalTableSessionsCompanion::insert(id, tableId, waiterId, shiftId, now);
        row.status = kSessionOpen;
        row.closedAt = std::nullopt;
        row.saleEventId = std::nullopt;
        row.paymentMethod = std::nullopt;
        s.insert(row);
        // The table turns occupied in the same transaction as the new session.
        setTableStatus(s, *db, tableId, kOccupied, now);
        return {sessionById(s, *db, id), true};
    };
    auto task = m_database->transaction(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<LocalTableSession> TableService::openSession(QString tableId, QString waiterId, QString shiftId,
                                                         std::optional<QString> sessionId)
{
    const auto self = shared_from_this();
    auto opening = writeOpenSession(tableId, waiterId, shiftId, sessionId, false);
    const Opened opened = co_await std::move(opening);
    // Only a missing table leaves the session empty.
    if (!opened.session)
        throw TableValueError(kNoSuchTable);
    const LocalTableSession& session = *opened.session;
    // Only a newly written session is broadcast, so a second tap on an open table sends nothing.
    if (opened.written)
        send(QStringLiteral("open_session"), {{"id", session.id.toStdString()},
                                              {"tableId", session.tableId.toStdString()},
                                              {"waiterId", session.waiterId.toStdString()},
                                              {"shiftId", session.shiftId.toStdString()}});
    co_return session;
}

QCoro::Task<bool> TableService::writeOrderItem(QString sessionId, LocalProduct product, double quantity,
                                               QString employeeId, QString lineId, bool fromDevice)
{
    const auto self = shared_from_this();
    // A non-finite quantity or price throws before anything is written; a quantity at or below 0
    // writes nothing and returns false.
    requireFiniteQuantity(quantity);
    if (!std::isfinite(product.price))
        throw TableValueError(OrderLineText::badPrice);
    if (quantity <= 0.0)
        co_return false;
    const QDateTime now = m_clock->now();
    // The line is built outside the transaction, at the product's price and the current time.
    auto line = LocalTableOrderItemsCompanion::insert(lineId, sessionId, product.id, quantity, product.price,
                                                      employeeId, now);
    line.status = RowStatus::active;
    auto job = [db = m_database.get(), line, now, fromDevice](db::Session& s) mutable {
        auto session = sessionById(s, *db, line.sessionId.value());
        // A device line aimed at a join record goes to the table's open session, or to the join
        // record reopened; the line's session id is replaced to match.
        if (session && fromDevice && joinedAnother(*session))
            session = sessionForJoined(s, *db, *session, now);
        if (!session || session->status != kSessionOpen)
            return false;
        line.sessionId = session->id;
        // A line id of another session is never taken over: a cancelled line
        // comes back only within its own open session.
        auto& items = db->localTableOrderItems();
        const auto existing = s.getSingleOrNull(db::select(items).where(items.id.equals(line.id.value())));
        // Checked against the session the line will actually join, after any redirect.
        if (existing && existing->sessionId != session->id)
            return false;
        // An upsert, so a replay of the same line id within its session overwrites the row,
        // bringing a cancelled line back to active with the new quantity and price.
        s.upsert(line);
        return true;
    };
    auto task = m_database->transaction(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<TableOrderResult> TableService::addOrderItem(QString sessionId, LocalProduct product, double quantity,
                                                         QString employeeId, std::optional<QString> lineId)
{
    const auto self = shared_from_this();
    // Reusing a given id keeps the line's id the same on every device.
    const QString id = lineId ? *lineId : m_newId();
    auto writing = writeOrderItem(sessionId, product, quantity, employeeId, id, false);
    const bool written = co_await std::move(writing);
    // The payload carries no price: the receiving device prices the line from its own products,
    // and the session id is the one asked for, before any redirect.
    if (written)
        send(QStringLiteral("add_item"), {{"id", id.toStdString()},
                                          {"sessionId", sessionId.toStdString()},
                                          {"productId", product.id.toStdString()},
                                          {"quantity", quantity},
                                          {"employeeId", employeeId.toStdString()}});
    // The result is default-built whether or not a line was written.
    co_return TableOrderResult{};
}

QCoro::Task<void> TableService::writeQuantity(QString lineId, double quantity)
{
    const auto self = shared_from_this();
    auto job = [db = m_database.get(), lineId, quantity](db::Session& s) {
        // Unknown ids and lines of sessions that are no longer open are skipped without an error.
        if (!lineOfOpenSession(s, *db, lineId))
            return;
        LocalTableOrderItemsCompanion change;
        // The quantity is written as given; both callers send values at or below 0 to a cancel
        // instead.
        change.quantity = quantity;
        s.update(db->localTableOrderItems().id.equals(lineId), change);
    };
    auto task = m_database->transaction(std::move(job));
    co_await std::move(task);
}

QCoro::Task<void> TableService::writeCancel(QString lineId, std::optional<QString> employeeId)
{
    const auto self = shared_from_this();
    auto job = [db = m_database.get(), lineId, employeeId, now = m_clock->now()](db::Session& s) {
        if (!lineOfOpenSession(s, *db, lineId))
            return;
        LocalTableOrderItemsCompanion change;
        // Cancelling sets the status, who cancelled and when; the row stays in the table.
        change.status = kCancelled;
        change.cancelledByEmployeeId = employeeId;
        change.cancelledAt = std::optional<QDateTime>(now);
        s.update(db->localTableOrderItems().id.equals(lineId), change);
    };
    auto task = m_database->transaction(std::move(job));
    co_await std::move(task);
}

QCoro::Task<void> TableService::updateOrderItemQuantity(QString lineId, double quantity)
{
    const auto self = shared_from_this();
    requireFiniteQuantity(quantity);
    // A quantity at or below 0 cancels the line, and the cancel sends its own cancel_item, so
    // update_qty is not sent as well.
    if (quantity <= 0.0) {
        auto cancelling = cancelOrderItem(lineId, std::nullopt);
        co_await std::move(cancelling);
        co_return;
    }
    auto writing = writeQuantity(lineId, quantity);
    co_await std::move(writing);
    // Sent even when the write was skipped because the session had closed; the receiver skips it
    // the same way through lineOfOpenSession.
    send(QStringLiteral("update_qty"), {{"id", lineId.toStdString()}, {"quantity", quantity}});
}

QCoro::Task<void> TableService::cancelOrderItem(QString lineId, std::optional<QString> employeeId)
{
    const auto self = shared_from_this();
    auto writing = writeCancel(lineId, employeeId);
    co_await std::move(writing);
    // textOrNull sends null for no employee, which the replay reads back as none through
    // optionalText.
    send(QStringLiteral("cancel_item"), {{"id", lineId.toStdString()}, {"employeeId", textOrNull(employeeId)}});
}

// Every line of the session, cancelled ones included, unlike the watch.
QCoro::Task<std::vector<LocalTableOrderItem>> TableService::getAllSessionItems(QString sessionId)
{
    const auto self = shared_from_this();
    auto& items = m_database->localTableOrderItems();
    auto query = db::select(items).where(items.sessionId.equals(sessionId)).orderBy({items.addedAt.asc()});
    auto task = m_database->get(std::move(query));
    co_return co_await std::move(task);
}

SessionItemsList TableService::watchSessionItems(const QString& sessionId) const
{
    auto& items = m_database->localTableOrderItems();
    return db::watch(*m_database, db::select(items)
                                      .where(items.sessionId.equals(sessionId) && items.status.equals(RowStatus::active))
                                      .orderBy({items.addedAt.asc()}));
}

QCoro::Task<TableCloseResult> TableService::closeSession(QString sessionId, QString paymentMethod,
                                                         double discountAmount, std::optional<QString> bankAccount,
                                                         std::optional<QString> transactionRef, ProductsById products,
                                                         QString currencyCode, QString currencyName,
                                                         double exchangeRate)
{
    const auto self = shared_from_this();
    // With a LAN client set, closing is left to the host and nothing is written here; the pointer
    // is copied so the awaited call holds its own reference.
    if (const std::shared_ptr<LanLinkClient> client = m_lanClient) {
        // A client never records a sale: the main cashier closes the table.
        auto asking = client->closeSessionOnHost(sessionId, paymentMethod, discountAmount, currencyCode, currencyName,
                                                 exchangeRate, bankAccount, transactionRef);
        co_return co_await std::move(asking);
    }
    auto closing = closeOnThisDevice(sessionId, paymentMethod, discountAmount, bankAccount, transactionRef, products,
                                     currencyCode, currencyName, exchangeRate);
    co_return co_await std::move(closing);
}

QCoro::Task<TableCloseResult> TableService::closeOnThisDevice(QString sessionId, QString paymentMethod,
                                                              double discountAmount,
                                                              std::optional<QString> bankAccount,
                                                              std::optional<QString> transactionRef,
                                                              ProductsById products, QString currencyCode,
                                                              QString currencyName, double exchangeRate)
{
    const auto self = shared_from_this();
    const std::shared_ptr<SaleService> sales = m_sales;
    AppDatabase* const db = m_database.get();

    // Each attempt reads the session and its lines, builds a sale from them and lets the sale's
    // transaction claim the session. Only a refused claim starts another attempt, at most
    // kCloseAttempts of them.
    for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
        struct Found {
            std::optional<LocalTableSession> session;
            std::vector<LocalTableOrderItem> lines;
            std::optional<QString> soldInvoice; // the sale of a session closed already
        };
        // One transaction, so the status and the lines are read together.
        auto look = [db, sessionId](db::Session& s) {
            Found found{sessionById(s, *db, sessionId), {}, {}};
            if (found.session && found.session->status == kSessionOpen) {
                found.lines = activeLines(s, *db, sessionId);
                return found;
            }
            auto& events = db->localSaleEvents();
            // For a session that is not open, the sale recorded against it lets a repeated close
            // answer with the same invoice.
            const auto sold = s.get(db::select(events).where(events.tableSessionId.equals(sessionId)).limit(1));
            if (!sold.empty())
                found.soldInvoice = sold.front().invoiceNumber;
            return found;
        };
        auto looking = m_database->transaction(std::move(look));
        const Found found = co_await std::move(looking);

        if (!found.session || found.session->status != kSessionOpen) {
            // Closed already (another device, a double tap, a repeated
            // request): answer with that sale, record nothing.
            if (found.soldInvoice)
                co_return TableCloseResult::closed(SaleResult::recorded(*found.soldInvoice));
            // Covers a missing session and a closed one without a sale, such as a join record.
            co_return TableCloseResult::noSuchSession();
        }
        if (found.lines.empty())
            co_return TableCloseResult::failed(kNoActiveLines);

        SaleRequest request;
        // Each line sells at the price stored on the line, not today's price. A product missing
        // from products still sells under kDeletedProduct with the unit piece.
        for (const LocalTableOrderItem& line : found.lines) {
            const auto product = products.constFind(line.productId);
            const bool known = product != products.cend();
            request.items.push_back(CartItem{line.productId, known ? product->name : kDeletedProduct, std::nullopt,
                                             line.unitPrice, line.quantity,
                                             known ? product->unit : QStringLiteral("piece")});
        }
        const LocalTableSession session = *found.session;
        request.employeeId = session.waiterId; // the waiter who opened it, not whoever closes
        request.paymentMethod = paymentMethod;
        request.discountAmount = discountAmount;
        request.bankAccount = bankAccount;
        request.transactionRef = transactionRef;
        request.currencyCode = currencyCode;
        request.currencyName = currencyName;
        request.exchangeRate = exchangeRate;
        request.tableId = session.tableId;
        request.tableSessionId = session.id;

        // The session closes in the sale's own transaction, and only while it
        // is still open with the very lines being sold; otherwise no sale.
        auto refused = std::make_shared<std::atomic<bool>>(false);
        request.claim = [db, session, sold = found.lines, paymentMethod, discountAmount, now = m_clock->now(),
                         refused](db::Session& s, const QString& eventId) {
            // Any line added, cancelled or changed since the read makes the lists differ, for
            // example a quantity of 2 raised to 3 by a waiter meanwhile.
            if (activeLines(s, *db, session.id) != sold) {
                refused->store(true);
                return false;
            }
            auto& sessions = db->localTableSessions();
            LocalTableSessionsCompanion change;
            change.status = kClosed;
            change.closedAt = std::optional<QDateTime>(now);
            change.saleEventId = std::optional<QString>(eventId);
            change.discountAmount = discountAmount;
            change.paymentMethod = std::optional<QString>(paymentMethod);
            // The update also requires the status to still be open; 0 rows changed means another
            // close got there first.
            if (s.update(sessions.id.equals(session.id) && sessions.status.equals(kSessionOpen), change) == 0) {
                refused->store(true);
                return false;
            }
            // The table is freed in the same transaction as the sale.
            setTableStatus(s, *db, session.tableId, kAvailable, now);
            return true;
        };

        auto recording = sales->createSale(std::move(request));
        const SaleResult sale = co_await std::move(recording);
        if (sale.success)
            co_return TableCloseResult::closed(sale);
        // Any failure other than a refused claim is final and passes the sale's message and result
        // back.
        if (!refused->load())
            co_return TableCloseResult::failed(sale.message.value_or(QString()), sale);
        // Closed meanwhile, or its lines changed: look again.
    }
    // Reached after every attempt's claim was refused.
    co_return TableCloseResult::failed(kLinesKeptChanging);
}

QCoro::Task<void> TableService::applyRemoteAction(QString action, nlohmann::ordered_json payload,
                                                  ProductsById products)
{
    const auto self = shared_from_this();
    // Each known action reads all its fields before writing, so a missing or wrongly typed field
    // throws before any write; an action name not listed below does nothing.
    if (!payload.is_object())
        throw TableActionError(QStringLiteral("table action whose payload is not an object"));

    if (action == u"open_session") {
        const QString id = requiredText(payload, "id");
        const QString tableId = requiredText(payload, "tableId");
        const QString waiterId = requiredText(payload, "waiterId");
        const QString shiftId = requiredText(payload, "shiftId");
        // An unknown table writes nothing. When the table has another
        // session open, that one stays the table's, and the device's joins
        // it: its lines go to that bill.
        auto opening = writeOpenSession(tableId, waiterId, shiftId, id, true);
        co_await std::move(opening);
    } else if (action == u"add_item") {
        const QString productId = requiredText(payload, "productId");
        const auto product = products.constFind(productId);
        // A product unknown on this device drops the line without an error, before the other
        // fields are read.
        if (product == products.cend())
            co_return;
        const QString id = requiredText(payload, "id");
        const QString sessionId = requiredText(payload, "sessionId");
        const double quantity = requiredNumber(payload, "quantity");
        const QString employeeId = requiredText(payload, "employeeId");
        // The line takes this device's current price of the product.
        auto writing = writeOrderItem(sessionId, *product, quantity, employeeId, id, true);
        co_await std::move(writing);
    } else if (action == u"update_qty") {
        const QString id = requiredText(payload, "id");
        const double quantity = requiredNumber(payload, "quantity");
        // A quantity at or below 0 cancels the line, as the local update does, with no employee
        // recorded.
        auto writing = quantity <= 0.0 ? writeCancel(id, std::nullopt) : writeQuantity(id, quantity);
        co_await std::move(writing);
    } else if (action == u"cancel_item") {
        const QString id = requiredText(payload, "id");
        const std::optional<QString> employeeId = optionalText(payload, "employeeId");
        auto writing = writeCancel(id, employeeId);
        co_await std::move(writing);
    }
}

// Without a LAN client actions stay on this device; the payload is moved into the client.
void TableService::send(const QString& action, nlohmann::ordered_json payload) const
{
    if (m_lanClient)
        m_lanClient->sendAction(action, std::move(payload));
}

} // namespace norvelle
