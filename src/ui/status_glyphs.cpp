/*
 * Draws the status icons (person, open lock, sign-out, printer, money, lock with clock) with the
 * painter's current pen, using the polyline and dot helpers. It returns false for any glyph it
 * does not draw, so the caller can try another drawer.
 */
#include "ui/glyph_drawings.h"
#include "ui/glyph_strokes.h"

#include <QPainterPath>

namespace norvelle {

using namespace glyph_strokes;

bool drawStatusGlyph(QPainter& p, IconGlyph glyph)
{
    switch (glyph) {
    case IconGlyph::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // Angles are in sixteenths of a degree: 0 to 180*16 traces the upper half of the 16x14
        // ellipse, from (20,21) over to (4,21).
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16); // shoulders
        break;
    case IconGlyph::LockOpen: {
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        // The shackle stands on its left leg only: its right leg is lifted.
        QPainterPath shackle(QPointF(8, 10.5));
        shackle.lineTo(8, 6.5);
        // The arc's rectangle is centred at (12,6.5): it runs from the left leg's top at (8,6.5)
        // clockwise over the top to (16,6.5).
        shackle.arcTo(QRectF(8, 2.5, 8, 8), 180, -180);
        // The right leg ends at 7.5, three units above the body's top at 10.5.
        shackle.lineTo(16, 7.5);
        p.drawPath(shackle);
        dot(p, 12, 15.75, 1.4);
        break;
    }
    case IconGlyph::SignOut:
        polyline(p, {{11, 4}, {5, 4}, {5, 20}, {11, 20}}); // door
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        polyline(p, {{16, 8}, {20, 12}, {16, 16}});
        break;
    case IconGlyph::Print:
        polyline(p, {{7, 8}, {7, 3}, {17, 3}, {17, 8}});                   // paper in
        polyline(p, {{7, 17}, {3, 17}, {3, 8}, {21, 8}, {21, 17}, {17, 17}}); // body
        p.drawRect(QRectF(7, 14, 10, 7));                                 // paper out
        dot(p, 17.5, 11, 1.1);
        break;
    case IconGlyph::Money:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        dot(p, 6, 12, 1.1);
        dot(p, 18, 12, 1.1);
        break;
    case IconGlyph::LockClock: {
        p.drawRoundedRect(QRectF(2, 11, 11, 9), 1.5, 1.5);
        QPainterPath shackle(QPointF(4.5, 11));
        shackle.lineTo(4.5, 8);
        // Here the arc spans x 4.5 to 10.5 around y 8, and both legs reach the body at y 11.
        shackle.arcTo(QRectF(4.5, 4.5, 6, 7), 180, -180);
        shackle.lineTo(10.5, 11);
        p.drawPath(shackle);
        p.drawEllipse(QPointF(18, 16), 4.5, 4.5);
        // The hands run from twelve o'clock down to the centre, then toward the lower right.
        polyline(p, {{18, 13.5}, {18, 16}, {19.8, 17.2}});
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace norvelle
