#pragma once

// The SQL text of a table as it lands in the database file's schema.

#include "database/record/column_info.h"

#include <QString>

namespace norvelle::db {

// CHECK ("name" IN (0, 1)) for a boolean column, an empty text for others.
QString checkConstraint(const ColumnInfo& column);
// "name" TYPE NULL|NOT NULL [DEFAULT literal] [CHECK ("name" IN (0, 1))]
QString columnDefinition(const ColumnInfo& column);
// CREATE TABLE IF NOT EXISTS "t" (<columns>, PRIMARY KEY ("key"));
QString createTableStatement(const TableInfo& table);
// ALTER TABLE "t" ADD COLUMN <definition>;
QString addColumnStatement(const TableInfo& table, const ColumnInfo& column);
// CREATE INDEX IF NOT EXISTS "name" ON "t" ("a", "b");
QString createIndexStatement(const TableInfo& table, const IndexInfo& index);

} // namespace norvelle::db
