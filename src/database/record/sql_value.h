#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace norvelle::db {

// One value as SQLite stores it: NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }

// The storage class name SQLite uses, for error texts.
inline const char* storageClassName(const SqlValue& v)
{
    switch (v.index()) {
    case 0: return "NULL";
    case 1: return "INTEGER";
    case 2: return "REAL";
    case 3: return "TEXT";
    default: return "BLOB";
    }
}

} // namespace norvelle::db
