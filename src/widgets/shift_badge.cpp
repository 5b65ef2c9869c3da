/*
 * Paints the shift badge: a rounded pill tinted in the success or error colour, an open or closed
 * lock, and, unless compact, the state text beside the lock. Each setter ignores a value it
 * already has. Otherwise it goes through changed(), which renews the accessible name, the tooltip,
 * the geometry and the paint. The size hint is measured with the bold label font, so a font change
 * also asks for new geometry.
 */
#include "widgets/shift_badge.h"

#include "ui/app_colors.h"
#include "ui/painted_icon.h"
#include "ui/painted_icon.h"

#include <QEvent>
#include <QPainter>

namespace norvelle {

namespace {

constexpr int pillHeight = 28;
constexpr int circle = 26;
constexpr int icon = 16;
constexpr int compactIcon = 14;
constexpr int kBadgePadding = 10;
constexpr int kBadgeGap = 6;

} // namespace

ShiftBadge::ShiftBadge(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    changed();
}

void ShiftBadge::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    changed();
}

void ShiftBadge::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    changed();
}

QString ShiftBadge::text() const
{
    return m_open ? QStringLiteral("نشطة") : QStringLiteral("مغلقة");
}

void ShiftBadge::changed()
{
    setAccessibleName(text());
    // Compact shows no text, so the tooltip carries it; in full mode the empty string removes the
    // tooltip.
    setToolTip(m_compact ? text() : QString());
    updateGeometry();
    update();
}

QFont ShiftBadge::labelFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QSize ShiftBadge::sizeHint() const
{
    if (m_compact)
        return {circle, circle};
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    // Padding, icon, gap, text, padding: a 40-pixel text gives 10 + 16 + 6 + 40 + 10 = 82 wide by
    // 28 high.
    return {kBadgePadding + icon + kBadgeGap + textWidth + kBadgePadding, pillHeight};
}

void ShiftBadge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void ShiftBadge::paintEvent(QPaintEvent*)
{
    const QColor tone = QColor::fromRgba(m_open ? AppColors::success : AppColors::error);
    QColor fill = tone;
    fill.setAlpha(AppColors::fillAlpha);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tone, 1));
    painter.setBrush(fill);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The half-pixel inset puts the 1-pixel border on whole pixels. A radius of half the height
    // rounds the ends fully, which makes a circle of the compact 26 by 26 square.
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);

    const int side = m_compact ? compactIcon : icon;
    QRectF glyphBox(0, (height() - side) / 2.0, side, side);
    if (m_compact)
        glyphBox.moveLeft((width() - side) / 2.0);
    else
        glyphBox.moveLeft(isRightToLeft() ? width() - kBadgePadding - side : kBadgePadding);
    if (m_open)
        paintGlyph(painter, glyphBox, IconGlyph::LockOpen, tone);
    else
        paintGlyph(painter, glyphBox, IconGlyph::Lock, tone);
    if (m_compact)
        return;

    // The text after the icon, in reading order.
    QRect textBox = rect().adjusted(kBadgePadding + side + kBadgeGap, 0, -kBadgePadding, 0);
    // In right-to-left the icon sits at the right edge, so the text box leaves the icon's room on
    // that side instead.
    if (isRightToLeft())
        textBox = rect().adjusted(kBadgePadding, 0, -(kBadgePadding + side + kBadgeGap), 0);
    painter.setPen(tone);
    painter.setFont(labelFont());
    painter.drawText(textBox, Qt::AlignCenter, text());
}

} // namespace norvelle
