#include "documents/receipt_item_table.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace norvelle::receipt_layout {

namespace {

const QColor kRowLineGrey(117, 117, 117);
constexpr double kPadXPt = 1.0;
constexpr double kPadYPt = 3.0;
// Least space on either side of a figure, padding included, so that two
// figures side by side read as two (6 pt apart, as the two ends of a line).
// The header's words keep the cells' padding.
constexpr double kFigureSpacePt = 3.0;

const receipt::ItemRow& headerRow()
{
    static const receipt::ItemRow header{QStringLiteral("الصنف"), QStringLiteral("الكمية"), QStringLiteral("السعر"),
                                         QStringLiteral("الإجمالي")};
    return header;
}

std::array<const QString*, 4> cellTexts(const receipt::ItemRow& row)
{
    return {&row.item, &row.quantity, &row.unitPrice, &row.lineTotal};
}

ReceiptTextStyle rowStyle(bool header)
{
    return {9, header};
}

double sideSpace(const Canvas& canvas, bool header)
{
    return canvas.units(header ? kPadXPt : kFigureSpacePt);
}

// The column widths, from the left, given the width each figure column
// needs (quantity, unit price, line total).
std::array<double, 4> columnWidths(double width, const std::array<double, 3>& figureWidths)
{
    static constexpr std::array<double, 4> kWeights{2.9, 1.5, 1.6, 1.6};
    static constexpr double kWeightSum = kWeights[0] + kWeights[1] + kWeights[2] + kWeights[3];
    std::array<double, 4> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = width * kWeights[i] / kWeightSum;

    std::array<double, 3> lacking{};
    for (std::size_t i = 0; i < lacking.size(); ++i)
        lacking[i] = std::max(0.0, figureWidths[i] - widths[i + 1]);
    const double totalLacking = std::accumulate(lacking.begin(), lacking.end(), 0.0);
    if (totalLacking <= 0.0)
        return widths;
    const double given = std::min(totalLacking, widths[0] / 2);
    for (std::size_t i = 0; i < lacking.size(); ++i)
        widths[i + 1] += lacking[i] * given / totalLacking;
    widths[0] -= given;
    return widths;
}

// The width each figure column needs for its widest text, header included.
std::array<double, 3> figureWidths(const Canvas& canvas, const receipt::ItemTable& table)
{
    std::array<double, 3> widest{};
    const auto measure = [&](const receipt::ItemRow& row, bool header) {
        const auto texts = cellTexts(row);
        for (std::size_t i = 0; i < widest.size(); ++i)
            widest[i] = std::max(widest[i], naturalWidth(canvas, *texts[i + 1], rowStyle(header)) +
                                                2 * sideSpace(canvas, header));
    };
    measure(headerRow(), true);
    for (const receipt::ItemRow& row : table.rows)
        measure(row, false);
    return widest;
}

PlacedBlock tableRow(const Canvas& canvas, const receipt::ItemRow& row, bool header,
                     const std::array<double, 4>& widths)
{
    const auto texts = cellTexts(row);
    const double padX = canvas.units(kPadXPt);
    const double padY = canvas.units(kPadYPt);
    const double figureSpace = sideSpace(canvas, header);

    struct Cell {
        double left; // of the text
        TextBox box;
        double drop = 0.0; // below the row's padding, to the common baseline
    };
    std::vector<Cell> cells;
    double left = 0.0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i == 0) {
            cells.push_back({left + padX,
                             TextBox(canvas, *texts[i], rowStyle(header), widths[i] - 2 * padX, Qt::AlignRight)});
        } else {
            const double textWidth = widths[i] - 2 * figureSpace;
            const ReceiptTextStyle style = shrunkToFit(canvas, *texts[i], rowStyle(header), textWidth);
            cells.push_back({left + figureSpace,
                             TextBox(canvas, *texts[i], style, textWidth, Qt::AlignHCenter, Wrap::Never)});
        }
        left += widths[i];
    }
    // The first lines share one baseline, also when a figure is set smaller.
    double ascent = 0.0;
    for (const Cell& cell : cells)
        ascent = std::max(ascent, cell.box.ascent());
    double textHeight = 0.0;
    for (Cell& cell : cells) {
        cell.drop = ascent - cell.box.ascent();
        textHeight = std::max(textHeight, cell.drop + cell.box.height());
    }
    return {textHeight + 2 * padY, [cells = std::move(cells), padY](QPainter& painter, double top) {
                for (const Cell& cell : cells)
                    cell.box.draw(painter, QPointF(cell.left, top + padY + cell.drop));
            }};
}

} // namespace

PlacedBlock placeItemTable(const Canvas& canvas, const receipt::ItemTable& table)
{
    const std::array<double, 4> widths = columnWidths(canvas.width(), figureWidths(canvas, table));
    std::vector<PlacedBlock> parts{bar(canvas, 1, Qt::black), tableRow(canvas, headerRow(), true, widths)};
    for (const receipt::ItemRow& row : table.rows) {
        parts.push_back(bar(canvas, 0.5, kRowLineGrey));
        parts.push_back(tableRow(canvas, row, false, widths));
    }
    parts.push_back(bar(canvas, 1, Qt::black));
    return column(std::move(parts));
}

} // namespace norvelle::receipt_layout
