#include "services/link/link_client_mirror.h"
#include "models/row_statuses.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <exception>

namespace norvelle {

namespace {


// The rows of one list, each by key, in one transaction for speed; a row the
// database refuses is skipped and logged, the others still go in.
template <typename Row, typename ToCompanion>
bool upsertRows(db::Session& s, const link::RowList<Row>& list, const char* what, ToCompanion toCompanion)
{
    try {
        s.transaction([&](db::Session& t) {
            for (const Row& row : list.rows) {
                try {
                    t.upsert(toCompanion(row));
                } catch (const std::exception& e) {
                    qWarning() << "LAN client: a" << what << "row was not written:" << e.what();
                }
            }
        });
    } catch (const std::exception& e) {
        qWarning() << "LAN client: the" << what << "rows were not written:" << e.what();
    }
    return list.complete();
}

LocalCategoriesCompanion categoryOf(const link::CategoryRow& row)
{
    LocalCategoriesCompanion c;
    c.id = row.id;
    c.name = row.name;
    c.updatedAt = row.updatedAt;
    c.isDeleted = false;
    return c;
}

// A product's cost price never travels and is left alone.
LocalProductsCompanion productOf(const link::ProductRow& row)
{
    LocalProductsCompanion c;
    c.id = row.id;
    c.categoryId = row.categoryId;
    c.name = row.name;
    c.barcode = row.barcode;
    c.price = row.price;
    c.unit = row.unit;
    c.updatedAt = row.updatedAt;
    c.isDeleted = false;
    return c;
}

LocalTablesCompanion tableOf(const link::TableRow& row)
{
    LocalTablesCompanion c;
    c.id = row.id;
    c.number = row.number;
    c.seats = row.seats;
    c.status = row.status;
    c.updatedAt = row.updatedAt;
    c.isDeleted = false;
    return c;
}

// A session's sale, discount and payment method stay as they are.
LocalTableSessionsCompanion sessionOf(const link::SessionRow& row)
{
    LocalTableSessionsCompanion c;
    c.id = row.id;
    c.tableId = row.tableId;
    c.waiterId = row.waiterId;
    c.shiftId = row.shiftId;
    c.status = row.status;
    c.openedAt = row.openedAt;
    c.closedAt = row.closedAt;
    return c;
}

// A line's cancellation time and employee stay as they are.
LocalTableOrderItemsCompanion orderLineOf(const link::OrderLineRow& row)
{
    LocalTableOrderItemsCompanion c;
    c.id = row.id;
    c.sessionId = row.sessionId;
    c.productId = row.productId;
    c.quantity = row.quantity;
    c.unitPrice = row.unitPrice;
    c.status = row.status;
    c.addedByEmployeeId = row.addedByEmployeeId;
    c.addedAt = row.addedAt;
    return c;
}

// The main cashier's tables, written whole or not at all. A table of this
// device that carries the number of one of them under another id goes, with
// its sessions and their lines: the main cashier's table takes its place.
bool writeTables(db::Session& s, AppDatabase& db, const link::RowList<link::TableRow>& list)
{
    if (!list.complete())
        return false;
    QHash<QString, QString> idByNumber;
    for (const link::TableRow& row : list.rows)
        idByNumber.insert(row.number, row.id);
    try {
        s.transaction([&](db::Session& t) {
            for (const link::TableRow& row : list.rows)
                t.upsert(tableOf(row));
            auto& tables = db.localTables();
            auto& sessions = db.localTableSessions();
            for (const LocalTable& local : t.get(db::select(tables))) {
                const auto mainId = idByNumber.constFind(local.number);
                if (mainId == idByNumber.constEnd() || *mainId == local.id)
                    continue;
                t.customStatement(QStringLiteral("DELETE FROM local_table_order_items WHERE session_id IN "
                                                 "(SELECT id FROM local_table_sessions WHERE table_id = ?1)"),
                                  {local.id});
                t.notifyUpdates({QStringLiteral("local_table_order_items")});
                t.deleteWhere(sessions, sessions.tableId.equals(local.id));
                t.deleteWhere(tables, tables.id.equals(local.id));
            }
        });
    } catch (const std::exception& e) {
        qWarning() << "LAN client: the tables were not written:" << e.what();
    }
    return true;
}

// Only one shift is open: the main cashier's. Every other open one here is
// closed, and nothing else of it changes.
bool writeOpenShift(db::Session& s, AppDatabase& db, const link::OptionalRow<link::ShiftRow>& shift)
{
    if (shift.error)
        return false;
    auto& shifts = db.localShifts();
    try {
        s.transaction([&](db::Session& t) {
            db::Expr others = shifts.status.equals(RowStatus::open);
            if (shift.row)
                others = others && shifts.id.notEquals(shift.row->id);
            LocalShiftsCompanion closing;
            closing.status = QStringLiteral("closed");
            t.update(others, closing);
            if (!shift.row)
                return;
            LocalShiftsCompanion open;
            open.id = shift.row->id;
            open.employeeId = shift.row->employeeId;
            open.deviceId = shift.row->deviceId;
            open.openedAt = shift.row->openedAt;
            open.openingBalance = shift.row->openingBalance;
            open.status = RowStatus::open;
            t.upsert(open);
        });
    } catch (const std::exception& e) {
        qWarning() << "LAN client: the open shift was not written:" << e.what();
    }
    return true;
}

// A session of this device that the main cashier does not list, on a table
// where it lists another session open, can never become that table's
// session there (the main cashier joins such an opening to the open one):
// it is closed here, and the table shows the main cashier's session. Its
// lines follow that session's pushed lines.
void closeSessionsTheMainCashierLacks(db::Session& s, AppDatabase& db, const link::RowList<link::SessionRow>& sessions,
                                      const QDateTime& now)
{
    std::vector<QString> listed;
    std::vector<QString> tablesInUse;
    for (const link::SessionRow& row : sessions.rows) {
        listed.push_back(row.id);
        if (row.status == RowStatus::open)
            tablesInUse.push_back(row.tableId);
    }
    if (tablesInUse.empty())
        return;
    auto& local = db.localTableSessions();
    LocalTableSessionsCompanion closing;
    closing.status = QStringLiteral("closed");
    closing.closedAt = std::optional<QDateTime>(now);
    try {
        s.update(local.status.equals(RowStatus::open) && local.tableId.isIn(tablesInUse) && local.id.isNotIn(listed),
                 closing);
    } catch (const std::exception& e) {
        qWarning() << "LAN client: sessions the main cashier lacks were not closed:" << e.what();
    }
}

bool writeTableState(db::Session& s, AppDatabase& db, const link::RowList<link::TableRow>& tables,
                     const link::RowList<link::SessionRow>& sessions, const link::OptionalRow<link::ShiftRow>& shift,
                     const QDateTime& now)
{
    // Sessions are never deleted here, not even those the main cashier no longer sends.
    if (!writeTables(s, db, tables) || !upsertRows(s, sessions, "session", sessionOf))
        return false;
    closeSessionsTheMainCashierLacks(s, db, sessions, now);
    return writeOpenShift(s, db, shift);
}

// The session's active lines as the main cashier has them: an active line
// here that it no longer lists was cancelled there.
bool writeSessionLines(db::Session& s, AppDatabase& db, const link::SessionItems& message)
{
    if (!upsertRows(s, message.items, "order line", orderLineOf))
        return false;
    auto& items = db.localTableOrderItems();
    std::vector<QString> listed;
    listed.reserve(message.items.rows.size());
    for (const link::OrderLineRow& row : message.items.rows)
        listed.push_back(row.id);
    db::Expr gone = items.sessionId.equals(message.sessionId) && items.status.equals(RowStatus::active);
    if (!listed.empty())
        gone = gone && items.id.isNotIn(listed);
    LocalTableOrderItemsCompanion cancelling;
    cancelling.status = QStringLiteral("cancelled");
    try {
        s.update(gone, cancelling);
    } catch (const std::exception& e) {
        qWarning() << "LAN client: lines gone from the main cashier were not cancelled:" << e.what();
    }
    return true;
}

} // namespace

LinkClientMirror::LinkClientMirror(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                                   std::shared_ptr<const Clock> clock)
    : m_database(std::move(database)), m_preferences(std::move(preferences)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

QCoro::Task<bool> LinkClientMirror::applySnapshot(link::Snapshot snapshot)
{
    const auto database = m_database;
    const auto message = std::make_shared<const link::Snapshot>(std::move(snapshot));
    auto job = [db = database.get(), message, now = m_clock->now()](db::Session& s) {
        return upsertRows(s, message->categories, "category", categoryOf) &&
               upsertRows(s, message->products, "product", productOf) &&
               writeTableState(s, *db, message->tables, message->sessions, message->openShift, now);
    };
    auto writing = database->run(std::move(job));
    if (!co_await std::move(writing) || message->hostSettings.error)
        co_return false;
    if (message->hostSettings.row)
        applyHostSettings(*message->hostSettings.row);
    co_return true;
}

QCoro::Task<bool> LinkClientMirror::applyTableState(link::TableState state)
{
    const auto database = m_database;
    const auto message = std::make_shared<const link::TableState>(std::move(state));
    auto job = [db = database.get(), message, now = m_clock->now()](db::Session& s) {
        return writeTableState(s, *db, message->tables, message->sessions, message->openShift, now);
    };
    auto writing = database->run(std::move(job));
    co_return co_await std::move(writing);
}

QCoro::Task<bool> LinkClientMirror::applySessionItems(link::SessionItems items)
{
    const auto database = m_database;
    const auto message = std::make_shared<const link::SessionItems>(std::move(items));
    auto job = [db = database.get(), message](db::Session& s) { return writeSessionLines(s, *db, *message); };
    auto writing = database->run(std::move(job));
    co_return co_await std::move(writing);
}

void LinkClientMirror::applyHostSettings(const link::HostSettings& settings)
{
    try {
        m_preferences->setString(QStringLiteral("host_company_name"), settings.companyName);
        if (settings.logoBase64)
            m_preferences->setString(QStringLiteral("host_company_logo_base64"), *settings.logoBase64);
        else
            m_preferences->remove(QStringLiteral("host_company_logo_base64"));
    } catch (const std::exception& e) {
        qWarning() << "LAN client: the main cashier's company was not stored:" << e.what();
    }
}

} // namespace norvelle
