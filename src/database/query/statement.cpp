/*
 * Renders the shared tail of a select and its FROM target into a Statement. Each clause's SQL is
 * appended in SQL order, and its bound values are pushed onto params in that same order, so every
 * ? lines up with its value.
 */
#include "database/query/statement.h"

#include "database/record/column.h"
#include "database/record/table_base.h"

namespace norvelle::db {

void SelectClauses::appendTo(Statement& statement) const
{
    const auto append = [&](const Expr& e) {
        statement.sql += e.sql;
        statement.params.insert(statement.params.end(), e.params.begin(), e.params.end());
    };
    if (where) {
        statement.sql += QLatin1String(" WHERE ");
        append(*where);
    }
    for (size_t i = 0; i < groupBy.size(); ++i) {
        statement.sql += i ? QLatin1String(", ") : QLatin1String(" GROUP BY ");
        append(groupBy[i]);
    }
    for (size_t i = 0; i < orderBy.size(); ++i)
        statement.sql += (i ? QLatin1String(", ") : QLatin1String(" ORDER BY ")) + orderBy[i].sql;
    // OFFSET is written only together with LIMIT, because SQLite accepts OFFSET only after a
    // LIMIT; an offset set without a limit produces no SQL.
    if (limit) {
        statement.sql += QLatin1String(" LIMIT ?");
        statement.params.push_back(*limit);
        if (offset) {
            statement.sql += QLatin1String(" OFFSET ?");
            statement.params.push_back(*offset);
        }
    }
}

QString fromClause(const TableBase& table)
{
    QString out = quoteIdentifier(table.actualTableName());
    if (!table.alias().isEmpty())
        out += QLatin1String(" AS ") + quoteIdentifier(table.alias());
    return out;
}

} // namespace norvelle::db
