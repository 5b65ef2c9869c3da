/*
 * Paints a fixed set of line glyphs with QPainter on a 24-unit grid scaled into any square, and
 * turns them into icons. paintBarGlyph sets the transform, pen and antialiasing, and drawGlyph
 * then draws each shape in grid units. barIcon calls paintBarGlyph once for each size and mode.
 */
#include "widgets/bar_glyphs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace norvelle {

namespace {

// Glyph coordinates are in these units, and the pen width scales with them, so a stroke is always
// 2/24 of the glyph's side.
constexpr qreal grid = 24.0;
constexpr qreal stroke = 2.0;

// Fills a disc in the current pen colour; save and restore give back the pen and brush for the
// strokes that follow.
void dot(QPainter& p, qreal x, qreal y, qreal radius)
{
    const QColor colour = p.pen().color();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(x, y), radius, radius);
    p.restore();
}

void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(points.begin(), int(points.size()));
}

void drawGlyph(QPainter& p, BarGlyph glyph)
{
    switch (glyph) {
    case BarGlyph::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // Angles are in sixteenths of a degree: 0 to 180*16 is the upper half of the ellipse.
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16); // shoulders
        break;
    case BarGlyph::LockOpen: {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        // The shackle stands on its left leg only: its right leg is lifted.
        QPainterPath shackle(QPointF(8, 10.5));
        shackle.lineTo(8, 6.5);
        // Starting at 180° with a sweep of -180, the arc runs clockwise over the top from the left
        // leg to the right.
        shackle.arcTo(QRectF(8, 2.5, 8, 8), 180, -180);
        shackle.lineTo(16, 7.5);
        p.drawPath(shackle);
        dot(p, 12, 15.75, 1.4);
        break;
    }
    case BarGlyph::SignOut:
        polyline(p, {{11, 4}, {5, 4}, {5, 20}, {11, 20}}); // door
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        polyline(p, {{16, 8}, {20, 12}, {16, 16}});
        break;
    case BarGlyph::Print:
        polyline(p, {{7, 8}, {7, 3}, {17, 3}, {17, 8}});                   // paper in
        polyline(p, {{7, 17}, {3, 17}, {3, 8}, {21, 8}, {21, 17}, {17, 17}}); // body
        p.drawRect(QRectF(7, 14, 10, 7));                                 // paper out
        dot(p, 17.5, 11, 1.1);
        break;
    case BarGlyph::Money:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        dot(p, 6, 12, 1.1);
        dot(p, 18, 12, 1.1);
        break;
    case BarGlyph::LockClock: {
        p.drawRoundedRect(QRectF(2, 11, 11, 9), 1.5, 1.5);
        QPainterPath shackle(QPointF(4.5, 11));
        shackle.lineTo(4.5, 8);
        shackle.arcTo(QRectF(4.5, 4.5, 6, 7), 180, -180);
        shackle.lineTo(10.5, 11);
        p.drawPath(shackle);
        p.drawEllipse(QPointF(18, 16), 4.5, 4.5);
        polyline(p, {{18, 13.5}, {18, 16}, {19.8, 17.2}});
        break;
    }
    }
}

} // namespace

void paintBarGlyph(QPainter& painter, const QRectF& rect, BarGlyph glyph, const QColor& colour)
{
    const qreal side = qMin(rect.width(), rect.height());
    // An empty or inverted rectangle draws nothing and never reaches a zero scale.
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The square is centred: for a 40×30 rectangle the side is 30, the origin moves to (5, 0) and
    // one grid unit becomes 1.25 pixels.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / grid, side / grid);
    if (glyph == BarGlyph::SignOut && QGuiApplication::isRightToLeft()) {
        // The way out points to the end side.
        painter.translate(grid, 0);
        // Mirroring maps x to 24 − x within the grid.
        painter.scale(-1, 1);
    }
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph);
    painter.restore();
}

QIcon barIcon(BarGlyph glyph, const QColor& colour, const QColor& disabledColour)
{
    QColor disabled = disabledColour;
    if (!disabled.isValid()) {
        disabled = colour;
        // The default disabled tone keeps the hue and halves the alpha, so an opaque colour
        // becomes 0.5.
        disabled.setAlphaF(colour.alphaF() / 2);
    }
    QIcon icon;
    // Pixmaps at the sizes buttons ask for, twice as large for dense screens.
    for (int side : {16, 20, 22, 24, 32, 40, 44, 48}) {
        // Each of the eight sizes gets a Normal and a Disabled pixmap, sixteen in all, each drawn
        // on a transparent fill.
        for (const auto& [mode, tone] : {std::pair{QIcon::Normal, colour}, std::pair{QIcon::Disabled, disabled}}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            paintBarGlyph(painter, QRectF(0, 0, side, side), glyph, tone);
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

} // namespace norvelle
