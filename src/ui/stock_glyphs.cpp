#include "ui/glyph_drawings.h"
#include "ui/glyph_strokes.h"

namespace norvelle {

using namespace glyph_strokes;

bool drawStockGlyph(QPainter& p, IconGlyph glyph)
{
    switch (glyph) {
    case IconGlyph::Calendar:
        // A sheet with two rings on top and a row of days.
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        for (qreal x : {7.5, 12.0, 16.5})
            dot(p, x, 15, 1.1);
        break;
    case IconGlyph::Hourglass:
        polyline(p, {{6, 3}, {18, 3}});
        polyline(p, {{6, 21}, {18, 21}});
        polyline(p, {{7, 3}, {7, 6}, {12, 12}, {7, 18}, {7, 21}});
        polyline(p, {{17, 3}, {17, 6}, {12, 12}, {17, 18}, {17, 21}});
        break;
    case IconGlyph::Refresh:
        // Most of a circle, its open end carrying the arrow's head.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 285 * 16);
        polyline(p, {{13.5, 2.5}, {17.2, 5.2}, {13.8, 8.6}});
        break;
    default:
        return false;
    }
    return true;
}

} // namespace norvelle
