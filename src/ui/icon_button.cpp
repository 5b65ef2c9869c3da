/*
 * Builds an auto-raised tool button that shows a painted glyph in the theme's text and muted-text
 * colours at the tool icon size. The tooltip also serves as its accessible name.
 */
#include "ui/icon_button.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"

#include <QToolButton>

namespace norvelle {

QToolButton* makeIconButton(IconGlyph glyph, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(paintedIcon(glyph, QColor::fromRgba(AppColors::text), QColor::fromRgba(AppColors::mutedText)));
    button->setIconSize(QSize(ThemeSize::toolIcon, ThemeSize::toolIcon));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace norvelle
