#include "database/query/writes.h"

#include "database/record/column.h"

namespace norvelle::db {

Statement updateStatement(const TableInfo& table, const ColumnValues& values, const std::optional<Expr>& where)
{
    Statement s{QLatin1String("UPDATE ") + quoteIdentifier(table.name()) + QLatin1String(" SET "), {}};
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            s.sql += QLatin1String(", ");
        s.sql += quoteIdentifier(QString::fromUtf8(values[i].column->sqlName)) + QLatin1String(" = ?");
        s.params.push_back(values[i].value);
    }
    SelectClauses clauses;
    clauses.where = where;
    clauses.appendTo(s);
    return s;
}

int deleteRows(SqliteConnection& connection, const TableBase& table, const std::optional<Expr>& where)
{
    Statement s{QLatin1String("DELETE FROM ") + quoteIdentifier(table.actualTableName()), {}};
    SelectClauses clauses;
    clauses.where = where;
    clauses.appendTo(s);
    const int changed = connection.execute(s.sql, s.params);
    // Only a delete of every row goes past the engine's change hook; the
    // hook names each row a filtered delete takes.
    if (changed > 0 && !where)
        connection.markChanged(table.actualTableName());
    return changed;
}

} // namespace norvelle::db
