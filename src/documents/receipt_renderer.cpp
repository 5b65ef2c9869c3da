#include "documents/receipt_renderer.h"

#include "documents/receipt_layout.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>

namespace norvelle {

namespace {

using namespace receipt_page;
using namespace receipt_layout;

const QColor kRowLineGrey(117, 117, 117);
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
