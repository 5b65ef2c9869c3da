#include "documents/receipt_renderer.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace norvelle {

namespace {

using namespace receipt_page;

const QColor kRowLineGrey(117, 117, 117);
constexpr double kEndGapPt = 6.0; // least space between the two texts of a line
constexpr double kLogoHeightPt = 60.0;

// Lengths are laid out in the writer's device units; the documents speak points.
class Canvas {
public:
    Canvas(QPaintDevice* device, const ReceiptFonts& fonts)
        : m_device(device), m_unitsPerPoint(device->logicalDpiY() / 72.0), m_fonts(fonts)
    {
    }

    QPaintDevice* device() const { return m_device; }
    double units(double points) const { return points * m_unitsPerPoint; }
    double toPoints(double units) const { return units / m_unitsPerPoint; }
    double width() const { return units(kTextWidthPt); }

    QFont font(ReceiptTextStyle style) const
    {
        QFont font(style.bold ? m_fonts.boldFamily : m_fonts.regularFamily);
        font.setPointSizeF(style.size);
        font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
        // Every glyph comes from the document's own fonts.
        font.setStyleStrategy(QFont::NoFontMerging);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

private:
    QPaintDevice* m_device;
    double m_unitsPerPoint;
    ReceiptFonts m_fonts;
};

// On a right-to-left line the bidirectional algorithm moves the sign of a
// number to its right ("12.50-"); isolating a signed number as a
// left-to-right run keeps the sign where it is written, on the left.
QString withSignedNumbersIsolated(const QString& text)
{
    static const QRegularExpression signedNumber(QStringLiteral("(?<![\\w.])([+-]\\d[\\d.]*)"));
    QString result = text;
    return result.replace(signedNumber, QStringLiteral("\u2066\\1\u2069"));
}

// One text laid out right to left in a box of a given width, wrapped at word
// boundaries (anywhere when a word is wider than the box).
class TextBox {
public:
    TextBox(const Canvas& canvas, const QString& text, ReceiptTextStyle style, double width, Qt::Alignment alignment)
        : m_layout(std::make_shared<QTextLayout>(withSignedNumbersIsolated(text), canvas.font(style), canvas.device()))
    {
        // Absolute: on a right-to-left line the toolkit would mirror "right".
        QTextOption option(alignment | Qt::AlignAbsolute);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        m_layout->beginLayout();
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, m_height));
            m_height += line.height();
        }
        m_layout->endLayout();
    }

    double height() const { return m_height; }
    void draw(QPainter& painter, QPointF topLeft) const { m_layout->draw(&painter, topLeft); }

private:
    std::shared_ptr<QTextLayout> m_layout;
    double m_height = 0.0;
};

// The width of the text on one line, measured by the same layout that draws
// it (font metrics of the device alone come out narrower for the PDF writer).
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
        line.setLineWidth(std::numeric_limits<float>::max());
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return std::ceil(width) + 1;
}

// A block after layout: its height and how to paint it at a given top.
struct PlacedBlock {
    double height = 0.0;
    std::function<void(QPainter&, double top)> paint;
};

PlacedBlock space(const Canvas& canvas, double points)
{
    return {canvas.units(points), [](QPainter&, double) {}};
}

// The two texts of a line, the value at the right end and the label at the
// left end. When they do not fit side by side the label keeps up to half the
// width and both wrap, so they never overlap.
PlacedBlock twoEnds(const Canvas& canvas, const QString& label, const QString& value, ReceiptTextStyle style)
{
    const double width = canvas.width();
    const double gap = canvas.units(kEndGapPt);
    const double labelNatural = naturalWidth(canvas, label, style);
    const double valueNatural = naturalWidth(canvas, value, style);
    double labelWidth = labelNatural;
    double valueWidth = valueNatural;
    if (labelNatural + gap + valueNatural > width) {
        labelWidth = std::min(labelNatural, std::max((width - gap) / 2, width - gap - valueNatural));
        valueWidth = width - gap - labelWidth;
    }
    const TextBox labelBox(canvas, label, style, labelWidth, Qt::AlignLeft);
    const TextBox valueBox(canvas, value, style, valueWidth, Qt::AlignRight);
    const double valueLeft = width - valueWidth;
    return {std::max(labelBox.height(), valueBox.height()), [=](QPainter& painter, double top) {
                labelBox.draw(painter, QPointF(0, top));
                valueBox.draw(painter, QPointF(valueLeft, top));
            }};
}

// Stacks parts into one block.
PlacedBlock column(std::vector<PlacedBlock> parts)
{
    double height = 0.0;
    for (const PlacedBlock& part : parts)
        height += part.height;
    return {height, [parts = std::move(parts)](QPainter& painter, double top) {
                for (const PlacedBlock& part : parts) {
                    part.paint(painter, top);
                    top += part.height;
                }
            }};
}

PlacedBlock bar(const Canvas& canvas, double points, QColor color)
{
    const QSizeF size(canvas.width(), canvas.units(points));
    return {size.height(), [size, color](QPainter& painter, double top) {
                painter.fillRect(QRectF(QPointF(0, top), size), color);
            }};
}

PlacedBlock place(const Canvas& canvas, const receipt::CenteredText& block)
{
    const TextBox box(canvas, block.text, block.style, canvas.width(), Qt::AlignHCenter);
    return {box.height(), [box](QPainter& painter, double top) { box.draw(painter, QPointF(0, top)); }};
}

PlacedBlock place(const Canvas& canvas, const receipt::Space& block)
{
    return space(canvas, block.height);
}

PlacedBlock place(const Canvas& canvas, const receipt::Rule&)
{
    return column({space(canvas, 4), bar(canvas, 1, Qt::black), space(canvas, 4)});
}

PlacedBlock place(const Canvas& canvas, const receipt::InfoLine& block)
{
    return column({space(canvas, 2), twoEnds(canvas, block.label, block.value, block.style), space(canvas, 2)});
}

PlacedBlock place(const Canvas& canvas, const receipt::TotalBox& block)
{
    const ReceiptTextStyle style{14, true};
    return column({bar(canvas, 1, Qt::black), space(canvas, 6), twoEnds(canvas, block.label, block.amount, style),
                   space(canvas, 6), bar(canvas, 2, Qt::black)});
}

// Four columns from the left edge: item, quantity, unit price, line total.
PlacedBlock tableRow(const Canvas& canvas, const receipt::ItemRow& row, bool header)
{
    static constexpr std::array<double, 4> kWeights{2.9, 1.5, 1.6, 1.6};
    static constexpr double kWeightSum = kWeights[0] + kWeights[1] + kWeights[2] + kWeights[3];
    const std::array<const QString*, 4> texts{&row.item, &row.quantity, &row.unitPrice, &row.lineTotal};
    const ReceiptTextStyle style{9, header};
    const double padX = canvas.units(1);
    const double padY = canvas.units(3);

    std::vector<std::pair<double, TextBox>> cells; // left edge of the text, its box
    double left = 0.0;
    double textHeight = 0.0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double columnWidth = canvas.width() * kWeights[i] / kWeightSum;
        const Qt::Alignment alignment = i == 0 ? Qt::AlignRight : Qt::AlignHCenter;
        cells.emplace_back(left + padX, TextBox(canvas, *texts[i], style, columnWidth - 2 * padX, alignment));
        textHeight = std::max(textHeight, cells.back().second.height());
        left += columnWidth;
    }
    return {textHeight + 2 * padY, [cells = std::move(cells), padY](QPainter& painter, double top) {
                for (const auto& [cellLeft, box] : cells)
                    box.draw(painter, QPointF(cellLeft, top + padY));
            }};
}

PlacedBlock place(const Canvas& canvas, const receipt::ItemTable& block)
{
    static const receipt::ItemRow kHeader{QStringLiteral("الصنف"), QStringLiteral("الكمية"), QStringLiteral("السعر"),
                                          QStringLiteral("الإجمالي")};
    std::vector<PlacedBlock> parts{bar(canvas, 1, Qt::black), tableRow(canvas, kHeader, true)};
    for (const receipt::ItemRow& row : block.rows) {
        parts.push_back(bar(canvas, 0.5, kRowLineGrey));
        parts.push_back(tableRow(canvas, row, false));
    }
    parts.push_back(bar(canvas, 1, Qt::black));
    return column(std::move(parts));
}

PlacedBlock place(const Canvas& canvas, const receipt::Logo& block)
{
    const QSizeF natural = block.image.size();
    if (natural.isEmpty())
        return space(canvas, 0);
    const double scale = std::min(canvas.width() / natural.width(), canvas.units(kLogoHeightPt) / natural.height());
    const QSizeF size = natural * scale;
    const double left = (canvas.width() - size.width()) / 2;
    return {size.height(), [image = block.image, left, size](QPainter& painter, double top) {
                painter.drawImage(QRectF(QPointF(left, top), size), image);
            }};
}

} // namespace

QByteArray renderReceiptPdf(const ReceiptDocument& document, const ReceiptFonts& fonts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Norvelle"));
    const Canvas canvas(&writer, fonts);

    std::vector<PlacedBlock> placed;
    double contentHeight = 0.0;
    for (const ReceiptBlock& block : document.blocks()) {
        placed.push_back(std::visit([&](const auto& kind) { return place(canvas, kind); }, block));
        contentHeight += placed.back().height;
    }

    const double pageHeightPt = std::ceil(canvas.toPoints(contentHeight) + 2 * kEndMarginMm * kPointsPerMm);
    writer.setPageSize(QPageSize(QSizeF(kWidthMm, pageHeightPt / kPointsPerMm), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(kSideMarginMm, kEndMarginMm, kSideMarginMm, kEndMarginMm),
                          QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&writer))
        throw ReceiptRenderError("The PDF writer cannot start the document");
    painter.setPen(Qt::black);
    double top = 0.0;
    for (const PlacedBlock& block : placed) {
        block.paint(painter, top);
        top += block.height;
    }
    painter.end();
    return buffer.data();
}

} // namespace norvelle
