#pragma once

// What a connection's reads cost, as the engine tells it: the rows the stock
// ledger's statements hand to the program one by one, and the statements
// run whose text holds a given part.

#include "support/connection_trace.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <strings.h>

namespace norvelle::testing {

// Counts the rows the connection reads from the stock ledger.
class LedgerRowsRead {
public:
    explicit LedgerRowsRead(AppDatabase& db)
        : m_trace(db, SQLITE_TRACE_ROW, [this](sqlite3_stmt* statement) {
              if (std::strstr(sqlite3_sql(statement), "local_rs_movements"))
                  ++m_rows;
          })
    {
    }
    int rows() const { return m_rows; }

private:
    std::atomic<int> m_rows = 0;
    ConnectionTrace m_trace;
};

// Counts the statements the database runs whose text holds `part`, in any case.
class StatementsRun {
public:
    StatementsRun(AppDatabase& db, const char* part)
        : m_trace(db, SQLITE_TRACE_PROFILE, [this, part](sqlite3_stmt* statement) {
              if (strcasestr(sqlite3_sql(statement), part))
                  ++m_statements;
          })
    {
    }
    int statements() const { return m_statements; }

private:
    std::atomic<int> m_statements = 0;
    ConnectionTrace m_trace;
};

} // namespace norvelle::testing
