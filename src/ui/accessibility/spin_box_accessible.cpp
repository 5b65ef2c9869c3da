#include "ui/accessibility/spin_box_accessible.h"

#include <QAbstractSpinBox>

namespace norvelle {

namespace {

// The field a spin box types into (the toolkit hands it to subclasses only).
QLineEdit* spinBoxField(QAbstractSpinBox* box)
{
    return box->findChild<QLineEdit*>(QStringLiteral("qt_spinbox_lineedit"), Qt::FindDirectChildrenOnly);
}

} // namespace

SpinBoxAccessible::SpinBoxAccessible(QAbstractSpinBox* box)
    : TextFieldAccessible(box, spinBoxField(box), QAccessible::SpinBox)
{
}

void* SpinBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return TextFieldAccessible::interface_cast(type);
}

// The value as the spin box's properties hold it, as the toolkit reads it.
QVariant SpinBoxAccessible::currentValue() const
{
    return widget()->property("value");
}

void SpinBoxAccessible::setCurrentValue(const QVariant& value)
{
    widget()->setProperty("value", value);
}

QVariant SpinBoxAccessible::maximumValue() const
{
    return widget()->property("maximum");
}

QVariant SpinBoxAccessible::minimumValue() const
{
    return widget()->property("minimum");
}

QVariant SpinBoxAccessible::minimumStepSize() const
{
    return widget()->property("stepSize");
}

} // namespace norvelle
