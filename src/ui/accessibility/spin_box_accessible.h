#pragma once

#include "ui/accessibility/text_field_accessible.h"

#include <QAccessibleValueInterface>

class QAbstractSpinBox;

namespace norvelle {

// A spin box (the year of a date field's calendar, the copies of the print
// dialog) as the toolkit reads it: its value, and its text read and set as
// the text field it holds, so that a reader's questions about its words
// and lines are answered as a field's are.
class SpinBoxAccessible : public TextFieldAccessible, public QAccessibleValueInterface {
public:
    explicit SpinBoxAccessible(QAbstractSpinBox* box);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;
};

} // namespace norvelle
