#include "database/record/validation.h"

#include "database/record/errors.h"

namespace norvelle::db {

const SqlValue* ColumnValues::find(QStringView sqlName) const
{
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
    for (const ColumnInfo& column : table.columns) {
        const SqlValue* value = nullptr;
        for (const ColumnValue& v : values)
            if (v.column == &column) {
                value = &v.value;
                break;
            }
        if (value) {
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
