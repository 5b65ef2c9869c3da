/*
 * Builds the rules for typed stock numbers and ties a rule to a form row, whose error follows the
 * field's text.
 */
#include "screens/restaurant/common/rs_number_rule.h"

#include "services/stock/rs_argument_error.h"
#include "ui/form_row.h"
#include "util/decimal_parse.h"

#include <QLineEdit>

namespace norvelle {

FieldRule rsNumberRule(bool negativeAllowed)
{
    return [negativeAllowed](const QString& text) -> std::optional<QString> {
        const std::optional<double> value = parseDecimal(text);
        // Text read as no number passes; only a read value is checked for range and sign.
        if (value && (!rsNumberInRange(*value) || (!negativeAllowed && *value < 0.0)))
            return kRsInvalidNumberText;
        return std::nullopt;
    };
}

bool rsRefuses(const FieldRule& rule, const QLineEdit* field)
{
    return rule(field->text()).has_value();
}

void rsCheckAsTyped(FormRow* row, QLineEdit* field, FieldRule rule)
{
    const auto check = [row, field, rule = std::move(rule)] { row->setError(rule(field->text())); };
    QObject::connect(field, &QLineEdit::textChanged, row, check);
    // Run once now, so a field already filled shows its error at once.
    check();
}

} // namespace norvelle
