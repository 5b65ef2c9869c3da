#pragma once

#include <QLineEdit>

#include <optional>

namespace norvelle {

// A text field for a decimal number. Its value is read with the project's
// strict reader: blanks around the number are allowed, anything else that is
// not part of it (a letter, a thousands separator) makes the whole text
// unreadable, and so do "nan", "inf" and numbers beyond the range of a double.
// Arabic-Indic digits and the Arabic decimal separator read too.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    // The number the text reads as, or nothing when it does not read.
    std::optional<double> value() const;
    // Writes the number with the given count of decimals ("350.50"); a value
    // that is not a finite number empties the field.
    void setValue(double value, int decimals = 2);
};

} // namespace norvelle
