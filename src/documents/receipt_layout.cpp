/*
 * Provides the measuring and drawing pieces the receipt renderer stacks. A Canvas converts points
 * to the PDF writer's device units and builds fonts from the registered families. TextBox lays a
 * text out right to left once and keeps that layout for drawing. naturalWidth and shrunkToFit
 * measure with the same kind of layout, so their widths agree with what is drawn. A placed block
 * pairs a height with a paint callback taking its top, and column sums the heights and paints its
 * parts in order, each below the last.
 */
#include "documents/receipt_layout.h"

#include "documents/receipt_renderer.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvelle::receipt_layout {

namespace {

constexpr double kSmallestSize = 1.0; // points

// On a right-to-left line the bidirectional algorithm moves the sign of a
// number to its right ("12.50-"); isolating a signed number as a
// left-to-right run keeps the sign where it is written, on the left.
QString withSignedNumbersIsolated(const QString& text)
{
    // The lookbehind skips a sign that follows a word character or a point, so "A-12" and "1-2"
    // are left alone, while "-12.50" is wrapped in left-to-right isolate marks.
    static const QRegularExpression signedNumber(QStringLiteral("(?<![\\w.])([+-]\\d[\\d.]*)"));
    QString result = text;
    return result.replace(signedNumber, QStringLiteral("\u2066\\1\u2069"));
}

} // namespace

// Units per point come from the device's vertical logical DPI: at 1200 dpi one point is 1200 / 72
// ≈ 16.7 units.
Canvas::Canvas(QPaintDevice* device, const ReceiptFonts& fonts)
    : m_device(device), m_unitsPerPoint(device->logicalDpiY() / 72.0), m_fonts(fonts)
{
}

double Canvas::width() const
{
    return units(receipt_page::kTextWidthPt);
}

QFont Canvas::font(ReceiptTextStyle style) const
{
    QFont font(style.bold ? m_fonts.boldFamily : m_fonts.regularFamily);
    font.setPointSizeF(style.size);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    // Every glyph comes from the document's own fonts.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextBox::TextBox(const Canvas& canvas, const QString& text, ReceiptTextStyle style, double width,
                 Qt::Alignment alignment, Wrap wrap)
    : m_layout(std::make_shared<QTextLayout>(withSignedNumbersIsolated(text), canvas.font(style), canvas.device()))
{
    // Absolute: on a right-to-left line the toolkit would mirror "right".
    QTextOption option(alignment | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(wrap == Wrap::Words ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    // Each line takes the full box width and sits right under the previous one. The first line's
    // ascent is kept for baseline alignment, and the line heights sum to the box height.
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, m_height));
        if (line.lineNumber() == 0)
            m_ascent = line.ascent();
        m_height += line.height();
    }
    m_layout->endLayout();
}

double naturalWidth(const Canvas& canvas, const QString& text, ReceiptTextStyle style)
{
    QTextLayout layout(withSignedNumbersIsolated(text), canvas.font(style), canvas.device());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double width = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // An effectively unbounded line with no wrapping makes the natural width the whole text's
        // width on one line.
        line.setLineWidth(std::numeric_limits<float>::max());
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounding up and adding one unit gives a little room over the measured width, e.g. 40.2
    // becomes 42.
    return std::ceil(width) + 1;
}

ReceiptTextStyle shrunkToFit(const Canvas& canvas, const QString& text, ReceiptTextStyle style, double width)
{
    const double natural = naturalWidth(canvas, text, style);
    if (natural <= width)
        return style;
    // Glyphs widen almost in proportion to the size: start there and step
    // down until the measured text fits.
    ReceiptTextStyle fitted = style;
    // E.g. a 9 pt figure measuring 120 units for a 100-unit width starts at floor(9 × 100 / 120 ×
    // 10) / 10 = 7.5 pt, then drops 0.1 pt at a time while it still measures too wide, stopping at
    // 1 pt even if it never fits.
    fitted.size = std::max(kSmallestSize, std::floor(style.size * width / natural * 10) / 10);
    while (fitted.size > kSmallestSize && naturalWidth(canvas, text, fitted) > width)
        fitted.size = std::max(kSmallestSize, fitted.size - 0.1);
    return fitted;
}

PlacedBlock space(const Canvas& canvas, double points)
{
    return {canvas.units(points), [](QPainter&, double) {}};
}

PlacedBlock bar(const Canvas& canvas, double points, QColor color)
{
    const QSizeF size(canvas.width(), canvas.units(points));
    return {size.height(), [size, color](QPainter& painter, double top) {
                painter.fillRect(QRectF(QPointF(0, top), size), color);
            }};
}

PlacedBlock column(std::vector<PlacedBlock> parts)
{
    double height = 0.0;
    for (const PlacedBlock& part : parts)
        height += part.height;
    // The painter takes ownership of the parts; each part is painted at the running top, which
    // then advances by that part's height.
    return {height, [parts = std::move(parts)](QPainter& painter, double top) {
                for (const PlacedBlock& part : parts) {
                    part.paint(painter, top);
                    top += part.height;
                }
            }};
}

} // namespace norvelle::receipt_layout
