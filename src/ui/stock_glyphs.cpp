/*
 * Draws the stock icons (calendar, hourglass, eye, undo, refresh, warning, save, swap) with the
 * painter's current pen. It returns false for any glyph outside that set.
 */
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
        // Three dots spaced 4.5 apart under the rule at y 10.
        for (qreal x : {7.5, 12.0, 16.5})
            dot(p, x, 15, 1.1);
        break;
    case IconGlyph::Hourglass:
        polyline(p, {{6, 3}, {18, 3}});
        polyline(p, {{6, 21}, {18, 21}});
        // Each side narrows to the waist at (12,12), where both sides meet.
        polyline(p, {{7, 3}, {7, 6}, {12, 12}, {7, 18}, {7, 21}});
        polyline(p, {{17, 3}, {17, 6}, {12, 12}, {17, 18}, {17, 21}});
        break;
    case IconGlyph::Eye:
        // Repeating the first point closes the outline.
        polyline(p, {{2, 12}, {6, 7.5}, {12, 5.5}, {18, 7.5}, {22, 12}, {18, 16.5}, {12, 18.5}, {6, 16.5}, {2, 12}});
        p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        break;
    case IconGlyph::Undo:
        polyline(p, {{8, 4}, {4, 8}, {8, 12}});
        // The sweep from 90° through -180° draws the right half of an ellipse centred at (12,14),
        // running from (12,8) down to (12,20).
        p.drawArc(QRectF(4, 8, 16, 12), 90 * 16, -180 * 16);
        polyline(p, {{12, 20}, {9, 20}});
        // This joins the arrow's tip at (4,8) to the top of the curve.
        p.drawLine(QPointF(4, 8), QPointF(12, 8));
        break;
    case IconGlyph::Refresh:
        // The arc starts at 60° and sweeps 300°, leaving a 60° gap at the upper right; the
        // arrowhead sits at the arc's start there.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        polyline(p, {{15, 3}, {19, 5.2}, {16.8, 9.2}});
        break;
    case IconGlyph::Warning:
        // The triangle is closed by returning to its apex.
        polyline(p, {{12, 3}, {22, 20}, {2, 20}, {12, 3}});
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        dot(p, 12, 17, 1.2);
        break;
    case IconGlyph::Save:
        polyline(p, {{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}, {4, 4}});
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case IconGlyph::Swap:
        // The upper arrow points right and the lower one left.
        polyline(p, {{4, 8}, {19, 8}});
        polyline(p, {{15, 4}, {19, 8}, {15, 12}});
        polyline(p, {{20, 16}, {5, 16}});
        polyline(p, {{9, 12}, {5, 16}, {9, 20}});
        break;
    default:
        return false;
    }
    return true;
}

} // namespace norvelle
