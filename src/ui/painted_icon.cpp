/*
 * Draws each IconGlyph as pen strokes on a square of grid units. paintGlyph fits that square,
 * centred, into a rectangle, sets a round-capped pen and no brush, and drawGlyph draws the glyph.
 * Glyphs outside drawGlyph's switch go to the status, counter and table drawers in turn, then to
 * the stock drawer. GlyphIconEngine lets a QIcon repaint the glyph at whatever size it is asked
 * for, in a second colour when disabled; paintedIcon builds it.
 */
#include "ui/painted_icon.h"

#include "ui/glyph_drawings.h"
#include "ui/glyph_strokes.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace norvelle {

namespace {

using namespace glyph_strokes;

// Three concentric arcs over one centre near the bottom, each from 45° to 135° (Qt counts
// sixteenths of a degree), so they open upward. Wifi and WifiOff share them; WifiOff adds a slash.
void wifiArcs(QPainter& p)
{
    const QPointF centre(12, 19);
    for (qreal radius : {4.5, 9.0, 13.5})
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 45 * 16, 90 * 16);
    dot(p, centre.x(), centre.y(), 1.6);
}

void drawGlyph(QPainter& p, IconGlyph glyph)
{
    switch (glyph) {
    case IconGlyph::PointOfSale:
        p.drawRoundedRect(QRectF(5, 3, 14, 6), 1.5, 1.5);   // display
        p.drawLine(QPointF(12, 9), QPointF(12, 12));       // stand
        p.drawRoundedRect(QRectF(3, 12, 18, 9), 2, 2);     // body
        for (qreal x : {7.5, 12.0, 16.5})
            dot(p, x, 15.5, 1.1);
        p.drawLine(QPointF(7.5, 18.5), QPointF(16.5, 18.5)); // drawer
        break;
    case IconGlyph::Phone:
        p.drawRoundedRect(QRectF(7, 2, 10, 20), 2, 2);
        p.drawLine(QPointF(11, 18.5), QPointF(13, 18.5));
        break;
    case IconGlyph::Lock: {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        QPainterPath shackle(QPointF(8, 10.5));
        shackle.lineTo(8, 7.5);
        // From 180° sweeping -180° draws the top half of the circle in the 8-wide box. Its ends at
        // y 7.5 meet both legs.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        dot(p, 12, 15.75, 1.4);
        break;
    }
    case IconGlyph::SignIn:
        polyline(p, {{13, 4}, {19, 4}, {19, 20}, {13, 20}}); // door
        p.drawLine(QPointF(4, 12), QPointF(14, 12));
        polyline(p, {{10, 8}, {14, 12}, {10, 16}});
        break;
    case IconGlyph::QrScanner:
        polyline(p, {{3, 8}, {3, 3}, {8, 3}});
        polyline(p, {{16, 3}, {21, 3}, {21, 8}});
        polyline(p, {{3, 16}, {3, 21}, {8, 21}});
        polyline(p, {{21, 16}, {21, 21}, {16, 21}});
        square(p, 7, 6.5, 4);
        square(p, 13, 6.5, 4);
        square(p, 7, 14, 4);
        square(p, 13, 14, 1.8);
        square(p, 15.2, 16.2, 1.8);
        // The scan line takes a thinner pen; restore returns the stroke pen for whatever is drawn
        // after.
        p.save();
        p.setPen(QPen(p.pen().color(), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 12.25), QPointF(19, 12.25)); // the scan line
        p.restore();
        break;
    case IconGlyph::Camera:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
        polyline(p, {{8.5, 7}, {10, 4.5}, {14, 4.5}, {15.5, 7}});
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        break;
    case IconGlyph::Keyboard:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        for (qreal y : {9.5, 12.5})
            for (qreal x : {5.5, 8.75, 12.0, 15.25, 18.5})
                dot(p, x, y, 0.95);
        p.drawLine(QPointF(8, 15.5), QPointF(16, 15.5));
        break;
    case IconGlyph::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case IconGlyph::Back:
        p.drawLine(QPointF(20, 12), QPointF(4, 12));
        polyline(p, {{10, 6}, {4, 12}, {10, 18}});
        break;
    case IconGlyph::Forward:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        polyline(p, {{14, 6}, {20, 12}, {14, 18}});
        break;
    case IconGlyph::Edit: {
        const QPointF body[] = {{4, 20}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}};
        p.drawPolygon(body, 5);
        p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
        break;
    }
    case IconGlyph::Delete:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));                    // lid
        polyline(p, {{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}});      // handle
        polyline(p, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});        // body
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case IconGlyph::Wifi:
        wifiArcs(p);
        break;
    case IconGlyph::WifiOff:
        wifiArcs(p);
        p.drawLine(QPointF(4, 3), QPointF(20, 21));
        break;
    case IconGlyph::WifiTethering:
        // Starting at -45° and sweeping 270° leaves the 90° gap at the bottom.
        for (qreal radius : {5.0, 9.0}) // open at the bottom, where the stem stands
            p.drawArc(QRectF(12 - radius, 11 - radius, 2 * radius, 2 * radius), -45 * 16, 270 * 16);
        dot(p, 12, 11, 1.8);
        p.drawLine(QPointF(12, 13), QPointF(12, 21));
        break;
    case IconGlyph::Link:
        p.drawRoundedRect(QRectF(2, 8, 11, 8), 4, 4);
        p.drawRoundedRect(QRectF(11, 8, 11, 8), 4, 4);
        break;
    default:
        // The status bar's, the counter's, the tables' and the stock's glyphs are drawn apart.
        if (!drawStatusGlyph(p, glyph) && !drawCounterGlyph(p, glyph) && !drawTableGlyph(p, glyph))
            drawStockGlyph(p, glyph);
        break;
    }
}

class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(IconGlyph glyph, QColor colour, QColor disabledColour)
        : m_glyph(glyph), m_colour(colour), m_disabledColour(disabledColour)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Only Disabled mode changes the colour; other modes and every state paint alike.
        paintGlyph(*painter, rect, m_glyph, mode == QIcon::Disabled ? m_disabledColour : m_colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // Filled transparent first, so only the strokes show on the pixmap.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // The copy carries the same glyph and both colours.
    QIconEngine* clone() const override { return new GlyphIconEngine(*this); }
    QString key() const override { return QStringLiteral("norvelle-glyph"); }

private:
    IconGlyph m_glyph;
    QColor m_colour;
    QColor m_disabledColour;
};

} // namespace

void paintGlyph(QPainter& painter, const QRectF& rect, IconGlyph glyph, const QColor& colour)
{
    // The glyph stays square at the smaller side. For a 40×24 rectangle at the origin, side is 24
    // and the square starts 8 pixels in. An empty rectangle draws nothing.
    const qreal side = qMin(rect.width(), rect.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    // One grid unit becomes side / grid pixels.
    painter.scale(side / grid, side / grid);
    // In a right-to-left layout, Back and Forward are mirrored across the square: x becomes grid −
    // x, so Back points right.
    if ((glyph == IconGlyph::Back || glyph == IconGlyph::Forward) && QGuiApplication::isRightToLeft()) {
        painter.translate(grid, 0);
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph);
    // Leaves the caller's painter as it was: transform, pen and brush.
    painter.restore();
}

QIcon paintedIcon(IconGlyph glyph, const QColor& colour, const QColor& disabledColour)
{
    QColor disabled = disabledColour;
    // No disabled colour given: the colour at half its alpha, so an opaque colour becomes 0.5.
    if (!disabled.isValid()) {
        disabled = colour;
        disabled.setAlphaF(colour.alphaF() / 2);
    }
    return QIcon(new GlyphIconEngine(glyph, colour, disabled));
}

} // namespace norvelle
