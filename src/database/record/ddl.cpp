/*
 * Produces schema SQL from the constant table and column descriptions. sqlType maps each value
 * type to a storage type, and columnDefinition joins name, type, nullability, default and boolean
 * check. The table, add-column and index statements are assembled from those pieces.
 */
#include "database/record/ddl.h"

#include "database/record/column.h"

namespace norvelle::db {

namespace {

const char* sqlType(ValueType type)
{
    switch (type) {
    case ValueType::Text: return "TEXT";
    case ValueType::Real: return "REAL";
    // Booleans and date-times are stored as integers; for booleans the CHECK from checkConstraint
    // limits the stored value to 0 or 1.
    case ValueType::Integer:
    case ValueType::Boolean:
    case ValueType::DateTime: return "INTEGER";
    }
    // Reached only when type holds a value outside the enum; such a value falls back to TEXT.
    return "TEXT";
}

} // namespace

QString checkConstraint(const ColumnInfo& column)
{
    if (column.type != ValueType::Boolean)
        return {};
    return QLatin1String("CHECK (") + quoteIdentifier(column.name()) + QLatin1String(" IN (0, 1))");
}

QString columnDefinition(const ColumnInfo& column)
{
    QString out = quoteIdentifier(column.name()) + QLatin1Char(' ') + QLatin1String(sqlType(column.type))
        + (column.nullable ? QLatin1String(" NULL") : QLatin1String(" NOT NULL"));
    // The default is spliced in as written, so defaultSql must already be a valid SQL literal.
    if (column.hasDefault())
        out += QLatin1String(" DEFAULT ") + QString::fromUtf8(column.defaultSql);
    if (const QString check = checkConstraint(column); !check.isEmpty())
        out += QLatin1Char(' ') + check;
    return out;
}

QString createTableStatement(const TableInfo& table)
{
    QString out = QLatin1String("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(table.name()) + QLatin1String(" (");
    // Each definition ends with ", " because the PRIMARY KEY clause always follows the last
    // column.
    for (const ColumnInfo& column : table.columns)
        out += columnDefinition(column) + QLatin1String(", ");
    return out + QLatin1String("PRIMARY KEY (") + quoteIdentifier(table.key().name()) + QLatin1String("));");
}

QString addColumnStatement(const TableInfo& table, const ColumnInfo& column)
{
    return QLatin1String("ALTER TABLE ") + quoteIdentifier(table.name()) + QLatin1String(" ADD COLUMN ")
        + columnDefinition(column) + QLatin1Char(';');
}

QString createIndexStatement(const TableInfo& table, const IndexInfo& index)
{
    QString out = QLatin1String(index.unique ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ")
        + quoteIdentifier(QString::fromUtf8(index.name))
        + QLatin1String(" ON ") + quoteIdentifier(table.name()) + QLatin1String(" (");
    // index.columns holds positions into table.columns, so {2, 0} indexes the third column, then
    // the first.
    for (size_t i = 0; i < index.columns.size(); ++i)
        out += (i ? QLatin1String(", ") : QLatin1String("")) + quoteIdentifier(table.columns[size_t(index.columns[i])].name());
    out += QLatin1String(")");
    if (index.condition)
        out += QLatin1String(" WHERE ") + QString::fromUtf8(index.condition);
    return out + QLatin1String(";");
}

} // namespace norvelle::db
