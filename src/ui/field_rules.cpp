/*
 * Builds field rules as lambdas that hold their message by value. A rule returns its message on
 * failure and nullopt on success. allOf runs its rules in order and returns the first message.
 */
#include "ui/field_rules.h"

#include "util/decimal_parse.h"

#include <vector>

namespace norvelle::FieldRules {

FieldRule required(const QString& message)
{
    return [message](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return message;
        return std::nullopt;
    };
}

FieldRule decimal(const QString& message)
{
    return [message](const QString& text) -> std::optional<QString> {
        // A text of blanks only is not empty, so it goes to parseDecimal.
        if (!text.isEmpty() && !parseDecimal(text))
            return message;
        return std::nullopt;
    };
}

FieldRule allOf(std::initializer_list<FieldRule> rules)
{
    // The rules are copied into a vector, because the array behind an initializer_list does not
    // outlive the call.
    return [rules = std::vector<FieldRule>(rules)](const QString& text) -> std::optional<QString> {
        for (const FieldRule& rule : rules)
            if (auto message = rule(text))
                return message;
        return std::nullopt;
    };
}

} // namespace norvelle::FieldRules
