#pragma once

// The pieces the printed documents are laid out with: texts measured and
// wrapped by the same layout that draws them, and blocks stacked from the top.
// Lengths are in the PDF writer's device units unless a name says points.

#include "documents/receipt_document.h"
#include "documents/receipt_fonts.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <vector>

namespace norvelle::receipt_layout {

class Canvas {
public:
    Canvas(QPaintDevice* device, const ReceiptFonts& fonts);

    QPaintDevice* device() const { return m_device; }
    double units(double points) const { return points * m_unitsPerPoint; }
    double toPoints(double units) const { return units / m_unitsPerPoint; }
    // The text width: the page less its side margins.
    double width() const;
    QFont font(ReceiptTextStyle style) const;

private:
    QPaintDevice* m_device;
    double m_unitsPerPoint;
    ReceiptFonts m_fonts;
};

// How a text may go over more than one line.
enum class Wrap {
    // At word boundaries; inside a word only when the word alone is wider
    // than the box.
    Words,
    // Never: for figures, which the caller makes fit (see shrunkToFit).
    Never,
};

// One text laid out right to left in a box of a given width.
class TextBox {
public:
    TextBox(const Canvas& canvas, const QString& text, ReceiptTextStyle style, double width, Qt::Alignment alignment,
            Wrap wrap = Wrap::Words);

    double height() const { return m_height; }
    // From the top of the box to the baseline of its first line.
    double ascent() const { return m_ascent; }
    void draw(QPainter& painter, QPointF topLeft) const { m_layout->draw(&painter, topLeft); }

private:
    std::shared_ptr<QTextLayout> m_layout;
    double m_height = 0.0;
    double m_ascent = 0.0;
};

// The width of the text on one line, measured by the same layout that draws
// it (font metrics of the device alone come out narrower for the PDF writer).
double naturalWidth(const Canvas& canvas, const QString& text, ReceiptTextStyle style);

// The style itself when the text fits the width on one line, otherwise the
// same style at the largest size (in tenths of a point) at which it fits.
ReceiptTextStyle shrunkToFit(const Canvas& canvas, const QString& text, ReceiptTextStyle style, double width);

// A block after layout: its height and how to paint it at a given top.
struct PlacedBlock {
    double height = 0.0;
    std::function<void(QPainter&, double top)> paint;
};

PlacedBlock space(const Canvas& canvas, double points);
// A filled bar across the width.
PlacedBlock bar(const Canvas& canvas, double points, QColor color);
// Stacks parts into one block.
PlacedBlock column(std::vector<PlacedBlock> parts);

} // namespace norvelle::receipt_layout
