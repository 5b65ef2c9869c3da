#include "ui/number_field.h"

#include "util/decimal_parse.h"

#include <cmath>

namespace norvelle {

NumberField::NumberField(QWidget* parent) : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

std::optional<double> NumberField::value() const
{
    return parseDecimal(text());
}

void NumberField::setValue(double value, int decimals)
{
    // "nan" or "inf" would be a text that the field itself refuses.
    setText(std::isfinite(value) ? QString::number(value, 'f', decimals) : QString());
}

} // namespace norvelle
