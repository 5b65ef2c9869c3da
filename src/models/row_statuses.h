#pragma once

#include <QString>

// The status texts that shifts, sales, table sessions and order lines carry
// in the database and on the wire: one spelling shared by every service.
namespace norvelle::RowStatus {

inline const QString open = QStringLiteral("open");
inline const QString active = QStringLiteral("active");
inline const QString completed = QStringLiteral("completed");

} // namespace norvelle::RowStatus
