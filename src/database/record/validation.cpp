/*
 * Checks a companion's present values against the table's NOT NULL and insert rules, and builds
 * the refusal text. validateColumns places each value at its column's position, then walks the
 * columns in declaration order, so failures are listed in column order. throwInvalid turns a
 * failed result into an InvalidDataError that carries describe's text.
 */
#include "database/record/validation.h"

#include "database/record/errors.h"

#include <QVarLengthArray>
#include <functional>

namespace norvelle::db {

const SqlValue* ColumnValues::find(QStringView sqlName) const
{
    // Each comparison converts the column's UTF-8 name, and the first match wins.
    for (const ColumnValue& v : *this)
        if (sqlName == QString::fromUtf8(v.column->sqlName))
            return &v.value;
    return nullptr;
}

QString VerificationResult::describe(const QString& companionText) const
{
    QString out = QStringLiteral("Sorry, ") + companionText + QStringLiteral(" cannot be used for that because: ");
    for (const VerificationFailure& f : m_failures)
        out += QStringLiteral("\n• ") + f.field + QStringLiteral(": ") + f.message;
    return out;
}

VerificationResult validateColumns(const TableInfo& table, const ColumnValues& values, bool isInserting)
{
    VerificationResult result;
    // Each value's column points into the table's columns: one pass sorts the
    // values by position.
    const ColumnInfo* first = table.columns.data();
    const ColumnInfo* last = first + table.columns.size();
    QVarLengthArray<const SqlValue*, 32> byPosition(qsizetype(table.columns.size()), nullptr);
    for (const ColumnValue& v : values)
        if (std::less_equal<>()(first, v.column) && std::less<>()(v.column, last)) // not rowid
            byPosition[v.column - first] = &v.value;
    for (const ColumnInfo& column : table.columns) {
        const SqlValue* value = byPosition[&column - first];
        if (value) {
            // A present NULL passes in a nullable column. On updates an absent value never fails.
            if (isNull(*value) && !column.nullable)
                result.add(column.field(), QString::fromUtf8(kNotNullableFailure));
        } else if (isInserting && column.requiredOnInsert()) {
            result.add(column.field(), QString::fromUtf8(kRequiredFailure));
        }
    }
    return result;
}

void throwInvalid(const VerificationResult& result, const QString& companionText)
{
    throw InvalidDataError(result.describe(companionText));
}

} // namespace norvelle::db
