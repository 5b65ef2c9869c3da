#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <variant>
#include <vector>

namespace norvelle {

// The one text style of the printed documents: black, a size in points,
// Cairo Bold when bold, otherwise Cairo Regular.
struct ReceiptTextStyle {
    double size = 9.0;
    bool bold = false;

    bool operator==(const ReceiptTextStyle&) const = default;
};

// The styles the documents share.
namespace receipt_styles {
inline constexpr ReceiptTextStyle kTitle{16.0, true};
inline constexpr ReceiptTextStyle kMeta{9.0, false};
} // namespace receipt_styles

// The blocks a receipt is made of, top to bottom, each as wide as the text
// width. Lengths are in points.
namespace receipt {

// One text centred on the line, wrapped when too long.
struct CenteredText {
    QString text;
    ReceiptTextStyle style;
};

// Empty space.
struct Space {
    double height = 0.0;
};

// A black bar 1 pt high across the width, with 4 pt of space above and below.
struct Rule {};

// Two texts at the two ends of one line, the value at the right end and the
// label at the left end, with 2 pt of space above and below.
struct InfoLine {
    QString label;
    QString value;
    ReceiptTextStyle style;
};

// A label and a figure (an amount or a count) at the two ends of one line,
// with 2 pt of space above and below. A figure is never broken over lines:
// when the two do not fit side by side the figure goes under the label.
struct FigureLine {
    QString label;
    QString figure;
    ReceiptTextStyle style;
};

// One row of the item table, in the columns' left-to-right order.
struct ItemRow {
    QString item;
    QString quantity;
    QString unitPrice;
    QString lineTotal;

    bool operator==(const ItemRow&) const = default;
};

// The four-column item table under its bold header row. Its figures are
// never broken over lines: their columns widen, or their texts shrink.
struct ItemTable {
    std::vector<ItemRow> rows;
};

// The amount at the right end and its label at the left end, 14 pt bold,
// framed by a 1 pt black line above and a 2 pt black line below. Laid out as
// a figure line: the label stays on one line and the amount whole.
struct TotalBox {
    QString label;
    QString amount;
};

// An image centred on the line, scaled to fit the width and a height of 60 pt.
struct Logo {
    QImage image;
};

} // namespace receipt

using ReceiptBlock = std::variant<receipt::CenteredText, receipt::Space, receipt::Rule, receipt::InfoLine,
                                  receipt::FigureLine, receipt::ItemTable, receipt::TotalBox, receipt::Logo>;

// A printed document as a column of blocks, built by the document builders
// and turned into a one-page PDF by renderReceiptPdf.
class ReceiptDocument {
public:
    void addCenteredText(QString text, ReceiptTextStyle style) { add(receipt::CenteredText{std::move(text), style}); }
    void addSpace(double height) { add(receipt::Space{height}); }
    void addRule() { add(receipt::Rule{}); }
    void addInfoLine(QString label, QString value, ReceiptTextStyle style)
    {
        add(receipt::InfoLine{std::move(label), std::move(value), style});
    }
    void addFigureLine(QString label, QString figure, ReceiptTextStyle style)
    {
        add(receipt::FigureLine{std::move(label), std::move(figure), style});
    }
    void addItemTable(std::vector<receipt::ItemRow> rows) { add(receipt::ItemTable{std::move(rows)}); }
    void addTotalBox(QString label, QString amount) { add(receipt::TotalBox{std::move(label), std::move(amount)}); }
    void addLogo(QImage image) { add(receipt::Logo{std::move(image)}); }

    const std::vector<ReceiptBlock>& blocks() const { return m_blocks; }

private:
    void add(ReceiptBlock block) { m_blocks.push_back(std::move(block)); }

    std::vector<ReceiptBlock> m_blocks;
};

} // namespace norvelle
