#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace norvelle {

// A text that may be absent, as a JSON value: the text, or null.
inline nlohmann::ordered_json textOrNull(const std::optional<QString>& value)
{
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
}

} // namespace norvelle
