#pragma once

// What a connection's reads cost, as the engine tells it: the rows the stock
// ledger's statements hand to the program one by one, and the statements
// run whose text holds a given part.

#include "database/app_database.h"
#include "support/async.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <strings.h>

namespace norvelle::testing {

// Counts the rows the connection reads from the stock ledger.
class LedgerRowsRead {
public:
    explicit LedgerRowsRead(AppDatabase& db) : m_db(db)
    {
        await(m_db.run([this](db::Session& s) { return sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_ROW, &onRow, this); }));
    }
    ~LedgerRowsRead()
    {
        await(m_db.run([](db::Session& s) { return sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); }));
    }
    int rows() const { return m_rows; }

private:
    static int onRow(unsigned, void* self, void* statement, void*)
    {
        if (std::strstr(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)), "local_rs_movements"))
            ++static_cast<LedgerRowsRead*>(self)->m_rows;
        return 0;
    }
    AppDatabase& m_db;
    std::atomic<int> m_rows = 0;
};

// Counts the statements the database runs whose text holds `part`, in any case.
class StatementsRun {
public:
    StatementsRun(AppDatabase& db, const char* part) : m_db(db), m_part(part)
    {
        await(m_db.run([this](db::Session& s) {
            return sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_PROFILE, &onFinished, this);
        }));
    }
    ~StatementsRun()
    {
        await(m_db.run([](db::Session& s) { return sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); }));
    }
    int statements() const { return m_statements; }

private:
    static int onFinished(unsigned, void* self, void* statement, void*)
    {
        auto* counter = static_cast<StatementsRun*>(self);
        if (strcasestr(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)), counter->m_part))
            ++counter->m_statements;
        return 0;
    }

    AppDatabase& m_db;
    const char* m_part;
    std::atomic<int> m_statements = 0;
};

} // namespace norvelle::testing
