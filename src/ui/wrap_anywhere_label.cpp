#include "ui/wrap_anywhere_label.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace norvelle {

namespace {

// The narrowest it lets itself be squeezed to, in characters.
constexpr int wrapLabelMinimumChars = 6;
// The widest its one-line wish grows, in characters: a longer text asks for
// more lines rather than for the whole window.
constexpr int wrapLabelPreferredChars = 60;

} // namespace

WrapAnywhereLabel::WrapAnywhereLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true); // the size policy asks its layout for height-for-width
    setText(text);
}

QSize WrapAnywhereLabel::chrome() const
{
    const QMargins margins = contentsMargins();
    const int inset = 2 * margin();
    return {margins.left() + margins.right() + inset, margins.top() + margins.bottom() + inset};
}

qreal WrapAnywhereLabel::layOut(QTextLayout& layout, qreal width) const
{
    // A line break of the text is a line break of the label.
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    // The layout takes "left" literally: a leading alignment is mirrored for
    // a right-to-left label first, as the label's own drawing does.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Each text reads in its own direction, by its first letter, as in any
    // label: an English text keeps its full stop at its end.
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int WrapAnywhereLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    return int(std::ceil(layOut(layout, width - chrome().width()))) + chrome().height();
}

QSize WrapAnywhereLabel::sizeHint() const
{
    // One line when there is room for it, up to a comfortable line length.
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = std::min(widest + 2, metrics.averageCharWidth() * wrapLabelPreferredChars) + chrome().width();
    return {width, heightForWidth(width)};
}

QSize WrapAnywhereLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.averageCharWidth() * wrapLabelMinimumChars, metrics.height()) + chrome();
}

void WrapAnywhereLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout;
    const qreal height = layOut(layout, area.width());
    // Placed in the area as the label's vertical alignment says.
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    painter.setPen(palette().color(group, foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

} // namespace norvelle
