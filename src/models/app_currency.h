#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace norvelle {

// A sale currency. The rate is how many units of the base currency one unit
// of this currency is worth (1 for the base currency itself).
struct AppCurrency {
    QString code;   // upper case, never empty
    QString name;   // never empty: the code when none was given
    QString symbol; // never empty: the code when none was given
    double rate = 1.0;

    // Reads a stored currency. Anything but an object, an empty code, or a
    // rate that is missing, not finite or not above 0 gives none. A present
    // member of the wrong type (a code that is not text, a rate that is not a
    // number) is an error: the caller decides what the whole list is then worth.
    // A member holding null counts as absent.
    static std::optional<AppCurrency> fromJson(const nlohmann::ordered_json& value)
    {
        if (!value.is_object())
            return std::nullopt;
        const QString code = textMember(value, "code").trimmed().toUpper();
        double rate = 0.0;
        if (const auto it = value.find("rate"); it != value.end() && !it->is_null()) {
            if (!it->is_number())
                throw std::invalid_argument("a currency's rate must be a number");
            rate = it->get<double>();
        }
        if (code.isEmpty() || !std::isfinite(rate) || rate <= 0.0)
            return std::nullopt;
        const QString name = textMember(value, "name").trimmed();
        const QString symbol = textMember(value, "symbol").trimmed();
        return AppCurrency{code, name.isEmpty() ? code : name, symbol.isEmpty() ? code : symbol, rate};
    }

    nlohmann::ordered_json toJson() const
    {
        return {{"code", code.toStdString()}, {"name", name.toStdString()}, {"symbol", symbol.toStdString()}, {"rate", rate}};
    }

    bool operator==(const AppCurrency&) const = default;

private:
    static QString textMember(const nlohmann::ordered_json& object, const char* key)
    {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return {};
        if (!it->is_string())
            throw std::invalid_argument(std::string("a currency's ") + key + " must be text");
        return QString::fromStdString(it->get_ref<const std::string&>());
    }
};

} // namespace norvelle
