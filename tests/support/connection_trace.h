#pragma once

// Watches what a database's connection runs while the watch lives: each
// traced event (a statement started, a row stepped, a statement finished)
// is handed over on the connection's own thread.

#include "database/app_database.h"
#include "support/async.h"

#include <sqlite3.h>

#include <functional>

namespace norvelle::testing {

class ConnectionTrace {
public:
    using Seen = std::function<void(sqlite3_stmt*)>;

    // `events` is a mask of SQLITE_TRACE_STMT, SQLITE_TRACE_ROW and
    // SQLITE_TRACE_PROFILE.
    ConnectionTrace(AppDatabase& db, unsigned events, Seen seen) : m_db(db), m_seen(std::move(seen))
    {
        await(m_db.run([this, events](db::Session& s) {
            return sqlite3_trace_v2(s.connection().handle(), events, &onEvent, this);
        }));
    }
    ~ConnectionTrace()
    {
        await(m_db.run([](db::Session& s) { return sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); }));
    }
    ConnectionTrace(const ConnectionTrace&) = delete;
    ConnectionTrace& operator=(const ConnectionTrace&) = delete;

private:
    static int onEvent(unsigned, void* self, void* statement, void*)
    {
        static_cast<ConnectionTrace*>(self)->m_seen(static_cast<sqlite3_stmt*>(statement));
        return 0;
    }

    AppDatabase& m_db;
    Seen m_seen;
};

} // namespace norvelle::testing
