/*
 * plainLabel forces plain text itself, while wrappedLabel leaves text handling to
 * WrapAnywhereLabel. Both set the theme role only when one is given, so a null role leaves the
 * property unset.
 */
#include "ui/plain_label.h"

#include "ui/app_theme.h"
#include "ui/wrap_anywhere_label.h"

#include <QLabel>

namespace norvelle {

QLabel* plainLabel(const QString& text, const char* role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (role)
        label->setProperty(ThemeProperty::role, role);
    return label;
}

QLabel* wrappedLabel(const QString& text, const char* role, QWidget* parent)
{
    auto* label = new WrapAnywhereLabel(text, parent);
    if (role)
        label->setProperty(ThemeProperty::role, role);
    return label;
}

} // namespace norvelle
