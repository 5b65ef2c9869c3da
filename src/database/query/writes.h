#pragma once

// Synchronous writes through companions on a connection. They run on the
// thread that owns the connection (the database worker, or the caller's own
// thread for a snapshot); the companion is validated before any SQL runs.

#include "database/query/write_statements.h"
#include "database/sqlite/sqlite_connection.h"

namespace norvelle::db {

template <typename Companion>
void insertRow(SqliteConnection& connection, const Companion& companion, InsertMode mode = InsertMode::Insert)
{
    const ColumnValues values = checkedColumns(companion, true);
    connection.execute(insertSql(Companion::tableInfo(), values, mode), boundValues(values));
}

} // namespace norvelle::db
