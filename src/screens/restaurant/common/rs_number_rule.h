#pragma once

#include "ui/field_rules.h"

class QLineEdit;

namespace norvelle {

class FormRow;

// The refusal of a typed number the stock service refuses too: one beyond
// the largest it takes or, unless negatives are allowed, below 0. Empty and
// unreadable texts pass: each field says what they count as.
FieldRule rsNumberRule(bool negativeAllowed = false);

// Whether the rule refuses the field's text.
bool rsRefuses(const FieldRule& rule, const QLineEdit* field);

// Shows the rule's message under the field in its row as it is typed, so
// that a figure worked out from it is never shown from a refused number.
void rsCheckAsTyped(FormRow* row, QLineEdit* field, FieldRule rule);

} // namespace norvelle
