#pragma once

#include <QString>

#include <optional>

namespace norvelle {

// What the table orders screen is opened with: the dining table, and the id of
// its open session when it has one.
struct TableOrderArgs {
    QString tableId;
    std::optional<QString> sessionId;
};

} // namespace norvelle
