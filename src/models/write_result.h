#pragma once

#include <QString>

#include <optional>

namespace norvelle {

// The outcome of a write that a screen asked for. On success: the id of the
// row written and the text that confirms it. Otherwise the Arabic text that
// says why, and nothing was written.
struct WriteResult {
    bool success = false;
    QString message;
    std::optional<QString> id;

    static WriteResult done(QString id, QString message) { return {true, std::move(message), std::move(id)}; }
    static WriteResult refused(QString message) { return {false, std::move(message), std::nullopt}; }

    bool operator==(const WriteResult&) const = default;
};

} // namespace norvelle
