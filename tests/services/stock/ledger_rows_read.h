#pragma once

// Counts the rows the stock ledger's statements hand to the program on one
// connection: what a read brings out of the engine, one by one.

#include "database/app_database.h"
#include "support/async.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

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

} // namespace norvelle::testing
