#pragma once

// Synchronous writes through companions on a connection. They run on the
// thread that owns the connection (the database worker, or the caller's own
// thread for a snapshot); the companion is validated before any SQL runs.

#include "database/query/statement.h"
#include "database/query/write_statements.h"
#include "database/record/table_base.h"
#include "database/sqlite/sqlite_connection.h"

#include <optional>

namespace norvelle::db {

template <typename Companion>
void insertRow(SqliteConnection& connection, const Companion& companion, InsertMode mode = InsertMode::Insert)
{
    ColumnValues values = checkedColumns(companion, true);
    const QString& sql = insertSql(Companion::tableInfo(), values, mode);
    connection.execute(sql, boundValues(std::move(values)));
}

// UPDATE "t" SET <present columns> [WHERE …]
Statement updateStatement(const TableInfo& table, const ColumnValues& values, const std::optional<Expr>& where);

// Writes the companion's present columns into the rows the filter selects
// and gives the number of rows changed. With no present value nothing runs.
template <typename Companion>
int updateRows(SqliteConnection& connection, const std::optional<Expr>& where, const Companion& companion)
{
    const ColumnValues values = checkedColumns(companion, false);
    if (values.empty())
        return 0;
    const Statement s = updateStatement(Companion::tableInfo(), values, where);
    return connection.execute(s.sql, s.params);
}

// Deletes the rows the filter selects, or every row without one, and then
// announces the table itself: the engine stays silent about a delete
// without WHERE.
int deleteRows(SqliteConnection& connection, const TableBase& table, const std::optional<Expr>& where);

} // namespace norvelle::db
