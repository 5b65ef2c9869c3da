#pragma once

// INSERT and upsert text for a companion's present columns. The text depends
// only on the table, which columns are present and the mode, so it is built
// once per such shape and reused; values are always bound, never spliced.

#include "database/record/column_info.h"
#include "database/record/validation.h"

#include <QString>
#include <vector>

namespace norvelle::db {

enum class InsertMode {
    Insert, // a plain insert; a duplicate key fails
    Upsert, // insert, or on a key conflict update the same present columns
};

// The SQL with ?1…?N in the order of the values; kept for the calling
// thread's life.
const QString& insertSql(const TableInfo& table, const ColumnValues& values, InsertMode mode);

// The values in order, taken out of the columns.
std::vector<SqlValue> boundValues(ColumnValues&& values);

} // namespace norvelle::db
