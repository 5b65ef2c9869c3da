#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace norvelle {

// A rule of a form field: the Arabic message to show under the field when
// the text breaks the rule, nothing when the text passes.
using FieldRule = std::function<std::optional<QString>(const QString& text)>;

namespace FieldRules {

// What a required field says when it is left empty.
inline const QString requiredText = QStringLiteral("مطلوب");

// Fails with message when the text is empty after trimming.
FieldRule required(const QString& message = requiredText);

// Fails with message when the text is not empty (blanks count) and does not
// read as a finite decimal number (blanks around it allowed); an empty text
// passes, so that the field may stay empty unless `required` says otherwise.
FieldRule decimal(const QString& message);

// The first failure of the rules, in their order.
FieldRule allOf(std::initializer_list<FieldRule> rules);

} // namespace FieldRules

} // namespace norvelle
