/*
 * Marks controls with a dynamic property. A control counts as harmless when it is marked, or when
 * qobject_cast finds it is a line edit, spin box, combo box, text edit, plain text edit or tab
 * bar, so subclasses of these count too.
 */
#include "ui/harmless_controls.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QVariant>

namespace norvelle {

namespace {

constexpr char kHarmless[] = "norvelleHarmless";

} // namespace

void markHarmless(QWidget* control)
{
    control->setProperty(kHarmless, true);
}

bool isHarmless(const QWidget* control)
{
    if (control->property(kHarmless).toBool())
        return true;
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control)
           || qobject_cast<const QComboBox*>(control) || qobject_cast<const QTextEdit*>(control)
           || qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTabBar*>(control);
}

} // namespace norvelle
