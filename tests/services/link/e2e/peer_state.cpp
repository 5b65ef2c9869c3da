/*
 * Turns a device's database into one JSON object holding its tables, table sessions, order lines,
 * sales and the id of its open shift, for the test to compare between devices. A rowJson overload
 * per row type picks the fields that matter, and the rowsJson template maps any row list through
 * them. readState gathers all lists inside a single database run, each sorted, so two devices
 * holding the same rows give equal arrays.
 */
#include "services/link/e2e/peer_state.h"

#include "util/json_values.h"

namespace norvelle::peer {

namespace {

using json = nlohmann::ordered_json;

json rowJson(const LocalTable& row)
{
    return {{"id", row.id.toStdString()}, {"number", row.number.toStdString()}, {"status", row.status.toStdString()}};
}

json rowJson(const LocalTableSession& row)
{
    // Only whether closedAt is set goes into the object, not the time itself, so a session closed
    // on two devices compares equal whatever moment each one recorded.
    return {{"id", row.id.toStdString()},
            {"tableId", row.tableId.toStdString()},
            {"waiterId", row.waiterId.toStdString()},
            {"status", row.status.toStdString()},
            {"closed", row.closedAt.has_value()}};
}

json rowJson(const LocalTableOrderItem& row)
{
    return {{"id", row.id.toStdString()},
            {"sessionId", row.sessionId.toStdString()},
            {"productId", row.productId.toStdString()},
            {"quantity", row.quantity},
            {"unitPrice", row.unitPrice},
            {"status", row.status.toStdString()}};
}

json rowJson(const LocalSaleEvent& row)
{
    return {{"invoiceNumber", row.invoiceNumber.toStdString()},
            {"tableSessionId", textOrNull(row.tableSessionId)},
            {"employeeId", row.employeeId.toStdString()},
            {"totalAmount", row.totalAmount}};
}

template <typename Row>
json rowsJson(const std::vector<Row>& rows)
{
    json list = json::array();
    for (const Row& row : rows)
        list.push_back(rowJson(row));
    return list;
}

} // namespace

QCoro::Task<json> readState(std::shared_ptr<AppDatabase> database)
{
    // One read on the database's worker, so the lists are of one moment.
    auto read = [db = database.get()](db::Session& session) {
        auto& t = db->localTables();
        auto& s = db->localTableSessions();
        auto& i = db->localTableOrderItems();
        auto& e = db->localSaleEvents();
        auto& sh = db->localShifts();
        // Open shifts are sorted by id, so when several are open the one reported is the same on
        // every read.
        const auto open = session.get(db::select(sh).where(sh.status.equals(QStringLiteral("open"))).orderBy({sh.id.asc()}));
        json state = json::object();
        state["tables"] = rowsJson(session.get(db::select(t).orderBy({t.id.asc()})));
        state["sessions"] = rowsJson(session.get(db::select(s).orderBy({s.id.asc()})));
        state["lines"] = rowsJson(session.get(db::select(i).orderBy({i.id.asc()})));
        // Sales are sorted by eventId rather than id, which keeps their order stable between
        // reads.
        state["sales"] = rowsJson(session.get(db::select(e).orderBy({e.eventId.asc()})));
        // Null when no shift is open; the test waits on this field to know the host's shift has
        // reached a client.
        state["openShift"] = open.empty() ? json(nullptr) : json(open.front().id.toStdString());
        return state;
    };
    co_return co_await database->run(read);
}

} // namespace norvelle::peer
