/*
 * Renders a receipt document to a one-page PDF held in memory. Each block kind has a place
 * overload that lays it out on a canvas over the PDF writer and returns its height and painter;
 * std::visit picks the overload per block. Laying everything out first yields the content height,
 * from which the page length is computed and set before the painter begins. Blocks are then
 * painted top down at their accumulated offsets.
 */
#include "documents/receipt_renderer.h"

#include "documents/receipt_item_table.h"
#include "documents/receipt_layout.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace norvelle {

namespace {

using namespace receipt_page;
using namespace receipt_layout;

// labelAndFigure uses the same gap to decide whether its two texts fit side by side.
constexpr double kEndGapPt = 6.0; // least space between the two texts of a line
constexpr double kLogoHeightPt = 60.0;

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
        // E.g. width 200, gap 10, label 120, value 100: 230 > 200, so the label gets min(120,
        // max(95, 90)) = 95 and the value gets 95, and both wrap. With a label of 50 and a value
        // of 180, the label keeps 50 and the value wraps in 140.
        labelWidth = std::min(labelNatural, std::max((width - gap) / 2, width - gap - valueNatural));
        valueWidth = width - gap - labelWidth;
    }
    const TextBox labelBox(canvas, label, style, labelWidth, Qt::AlignLeft);
    const TextBox valueBox(canvas, value, style, valueWidth, Qt::AlignRight);
    // The value box ends at the right edge of the text width, so its right-aligned text ends there
    // too.
    const double valueLeft = width - valueWidth;
    return {std::max(labelBox.height(), valueBox.height()), [=](QPainter& painter, double top) {
                labelBox.draw(painter, QPointF(0, top));
                valueBox.draw(painter, QPointF(valueLeft, top));
            }};
}

// A label and a figure at the two ends of a line. Neither is broken: when
// they do not fit side by side the figure goes under the label, still at the
// right end, and a figure wider than the whole width is set smaller.
PlacedBlock labelAndFigure(const Canvas& canvas, const QString& label, const QString& figure, ReceiptTextStyle style)
{
    const double width = canvas.width();
    // The test uses the same gap as twoEnds, so when it passes, twoEnds keeps both texts at their
    // natural widths and nothing wraps.
    if (naturalWidth(canvas, label, style) + canvas.units(kEndGapPt) + naturalWidth(canvas, figure, style) <= width)
        return twoEnds(canvas, label, figure, style);
    const TextBox labelBox(canvas, label, style, width, Qt::AlignLeft);
    // The figure gets the whole width and never wraps; shrunkToFit lowers its size only when even
    // the full width is too narrow.
    const TextBox figureBox(canvas, figure, shrunkToFit(canvas, figure, style, width), width, Qt::AlignRight,
                            Wrap::Never);
    return {labelBox.height() + figureBox.height(), [=](QPainter& painter, double top) {
                labelBox.draw(painter, QPointF(0, top));
                figureBox.draw(painter, QPointF(0, top + labelBox.height()));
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
    // A rule's height is 4 + 1 + 4 = 9 pt, in device units.
    return column({space(canvas, 4), bar(canvas, 1, Qt::black), space(canvas, 4)});
}

PlacedBlock place(const Canvas& canvas, const receipt::InfoLine& block)
{
    return column({space(canvas, 2), twoEnds(canvas, block.label, block.value, block.style), space(canvas, 2)});
}

PlacedBlock place(const Canvas& canvas, const receipt::FigureLine& block)
{
    return column(
        {space(canvas, 2), labelAndFigure(canvas, block.label, block.figure, block.style), space(canvas, 2)});
}

PlacedBlock place(const Canvas& canvas, const receipt::TotalBox& block)
{
    // The total's size and weight are fixed here, whatever styles the other blocks use.
    const ReceiptTextStyle style{14, true};
    return column({bar(canvas, 1, Qt::black), space(canvas, 6),
                   labelAndFigure(canvas, block.label, block.amount, style), space(canvas, 6),
                   bar(canvas, 2, Qt::black)});
}

PlacedBlock place(const Canvas& canvas, const receipt::ItemTable& block)
{
    return placeItemTable(canvas, block);
}

PlacedBlock place(const Canvas& canvas, const receipt::Logo& block)
{
    const QSizeF natural = block.image.size();
    // An empty image, such as a null one, takes no height and draws nothing.
    if (natural.isEmpty())
        return space(canvas, 0);
    // The smaller ratio keeps the aspect ratio: a 400×100 image with a width of 200 units and a
    // height limit of 60 units scales by min(0.5, 0.6) = 0.5, to 200×50.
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
    // The writer streams the PDF into this buffer, and its data after painter.end() is the
    // finished file.
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Norvelle"));
    const Canvas canvas(&writer, fonts);

    std::vector<PlacedBlock> placed;
    double contentHeight = 0.0;
    for (const ReceiptBlock& block : document.blocks()) {
        // Layout runs for every block before the page size is known, because the page length is
        // derived from the summed heights.
        placed.push_back(std::visit([&](const auto& kind) { return place(canvas, kind); }, block));
        contentHeight += placed.back().height;
    }

    // The top and bottom margins are added to the content. If the end margin were 5 mm (about
    // 14.17 pt each), 300 pt of content would give ceil(328.35) = 329 pt.
    const double pageHeightPt = std::ceil(canvas.toPoints(contentHeight) + 2 * kEndMarginMm * kPointsPerMm);
    // ExactMatch keeps the computed size rather than snapping to a standard paper size; the height
    // is converted back to millimetres.
    writer.setPageSize(QPageSize(QSizeF(kWidthMm, pageHeightPt / kPointsPerMm), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(kSideMarginMm, kEndMarginMm, kSideMarginMm, kEndMarginMm),
                          QPageLayout::Millimeter);

    QPainter painter;
    // A failed start throws ReceiptRenderError, so the caller never receives a partly written
    // buffer.
    if (!painter.begin(&writer))
        throw ReceiptRenderError("The PDF writer cannot start the document");
    painter.setPen(Qt::black);
    // The painter's origin on the PDF writer lies inside the page margins, so the first block is
    // drawn at 0 and each later block at the sum of the heights above it.
    double top = 0.0;
    for (const PlacedBlock& block : placed) {
        block.paint(painter, top);
        top += block.height;
    }
    painter.end();
    return buffer.data();
}

} // namespace norvelle
