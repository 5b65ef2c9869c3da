/*
 * A QPushButton that paints its own icon and text as one centred group, leaving only the frame and
 * focus to the style. sizeHint widens the toolkit's hint by the larger icon gap this painting
 * uses. minimumSizeHint lets the text shrink to three ellipsis widths. paintEvent elides the text
 * into whatever room is left beside the icon.
 */
#include "ui/icon_text_button.h"

#include "ui/app_theme.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace norvelle {

namespace {

constexpr int iconSpacing = 8;
constexpr int toolkitIconSpacing = 4; // what QPushButton's own size hint allows

} // namespace

IconTextButton::IconTextButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent)
{
    setIconSize(QSize(ThemeSize::buttonIcon, ThemeSize::buttonIcon));
}

QSize IconTextButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    // The gap exists only when both an icon and a text are shown. 8 − 4 adds 4 pixels to the
    // toolkit's width.
    if (!icon().isNull() && !text().isEmpty())
        hint.rwidth() += iconSpacing - toolkitIconSpacing;
    return hint;
}

QSize IconTextButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    // Example: a hint 200 wide, a 150-pixel text and a 10-pixel ellipsis give 200 − 150 + 30 = 80.
    // A text narrower than 30 pixels keeps its full width.
    return QSize(hint.width() - textWidth + qMin(textWidth, 3 * ellipsis), hint.height());
}

void IconTextButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString label = option.text;
    const QIcon labelIcon = option.icon;
    // The style draws the frame and the focus; the label is drawn here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const bool hasIcon = !labelIcon.isNull();
    const QSize iconBox = hasIcon ? iconSize() : QSize();
    const int gap = hasIcon && !label.isEmpty() ? iconSpacing : 0;
    // Clamped at zero, so a button narrower than its icon elides the whole text instead of passing
    // a negative width.
    const int textRoom = qMax(0, content.width() - iconBox.width() - gap);
    const QString shown = fontMetrics().elidedText(label, Qt::ElideRight, textRoom, Qt::TextShowMnemonic);
    const int textWidth = qMin(textRoom, fontMetrics().horizontalAdvance(shown));
    const int groupWidth = iconBox.width() + gap + textWidth;

    // Laid out left to right, then mirrored for a right-to-left button.
    const int left = content.left() + (content.width() - groupWidth) / 2;
    QRect iconRect(left, content.top() + (content.height() - iconBox.height()) / 2, iconBox.width(), iconBox.height());
    QRect textRect(left + iconBox.width() + gap, content.top(), textWidth, content.height());
    // For right-to-left, visualRect mirrors each rect within content, so the icon lands to the
    // right of the text and the group stays centred.
    iconRect = QStyle::visualRect(layoutDirection(), content, iconRect);
    textRect = QStyle::visualRect(layoutDirection(), content, textRect);

    if (hasIcon) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        labelIcon.paint(&painter, iconRect, Qt::AlignCenter, mode, isChecked() ? QIcon::On : QIcon::Off);
    }
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), shown,
                          QPalette::ButtonText);
}

} // namespace norvelle
