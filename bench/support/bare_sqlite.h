#pragma once

// Writing a benchmark's history straight through SQLite: a history of a
// million rows is laid down in seconds, with none of the layer's checks.

#include <QByteArray>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace norvelle::bench {

inline void checkSqlite(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Binds and steps one prepared statement, then resets it.
struct BareInsert {
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;

    BareInsert(sqlite3* connection, const char* sql) : db(connection)
    {
        checkSqlite(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    }
    ~BareInsert() { sqlite3_finalize(statement); }
    BareInsert(const BareInsert&) = delete;
    BareInsert& operator=(const BareInsert&) = delete;

    BareInsert& text(int i, const QByteArray& v)
    {
        sqlite3_bind_text(statement, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    BareInsert& integer(int i, qint64 v)
    {
        sqlite3_bind_int64(statement, i, v);
        return *this;
    }
    BareInsert& real(int i, double v)
    {
        sqlite3_bind_double(statement, i, v);
        return *this;
    }
    BareInsert& null(int i)
    {
        sqlite3_bind_null(statement, i);
        return *this;
    }
    void run()
    {
        checkSqlite(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    }
};

} // namespace norvelle::bench
