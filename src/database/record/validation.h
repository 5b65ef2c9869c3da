#pragma once

#include "database/record/column_info.h"
#include "database/record/sql_value.h"

#include <QList>
#include <QString>
#include <vector>

namespace norvelle::db {

// A present companion value bound to its column.
struct ColumnValue {
    const ColumnInfo* column;
    SqlValue value;
};

// The present values of a companion, in declaration order.
class ColumnValues : public std::vector<ColumnValue> {
public:
    // The value under an SQL column name, or nullptr when absent.
    const SqlValue* find(QStringView sqlName) const;
};

struct VerificationFailure {
    QString field;
    QString message;
};

class VerificationResult {
public:
    void add(QString field, QString message) { m_failures.push_back({std::move(field), std::move(message)}); }
    bool isValid() const { return m_failures.isEmpty(); }
    const QList<VerificationFailure>& failures() const { return m_failures; }
    // The refusal text: "Sorry, <companion> cannot be used for that because: "
    // and one "• field: failure" line each.
    QString describe(const QString& companionText) const;

private:
    QList<VerificationFailure> m_failures;
};

inline constexpr char kNotNullableFailure[] =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";
inline constexpr char kRequiredFailure[] = "This value was required, but isn't present";

// Checks a companion's present values before a write: a present NULL in a NOT
// NULL column, and, on inserts, a missing NOT NULL column without default.
VerificationResult validateColumns(const TableInfo& table, const ColumnValues& values, bool isInserting);

// Throws InvalidDataError with the refusal text.
[[noreturn]] void throwInvalid(const VerificationResult& result, const QString& companionText);

// Validates and throws InvalidDataError with the refusal text.
template <typename Companion>
ColumnValues checkedColumns(const Companion& companion, bool isInserting)
{
    ColumnValues values = companion.toColumns();
    VerificationResult result = validateColumns(Companion::tableInfo(), values, isInserting);
    if (!result.isValid())
        throwInvalid(result, companion.toString());
    return values;
}


} // namespace norvelle::db
