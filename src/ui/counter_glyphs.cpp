/*
 * Draws line icons for a set of IconGlyph values with whatever pen the painter already has; only
 * the filled star changes the brush. drawCounterGlyph returns false for a glyph it has no drawing
 * for and leaves that glyph to the caller. The outline star and the filled star share one path.
 */
#include "ui/glyph_drawings.h"
#include "ui/glyph_strokes.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace norvelle {

using namespace glyph_strokes;

namespace {

// Ten points alternate between radius 10 and radius 4.2 around (12, 12.8), each 36 degrees on from
// the last, starting straight up at -90 degrees: point 0 is (12, 2.8), and point 1, at -54
// degrees, is about (14.47, 9.40).
QPainterPath starPath()
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? 10.0 : 4.2;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        const QPointF point(12 + radius * qCos(angle), 12.8 + radius * qSin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    return star;
}

} // namespace

bool drawCounterGlyph(QPainter& p, IconGlyph glyph)
{
    // The pen's colour is read before drawing, for the filled star's brush.
    const QColor colour = p.pen().color();
    switch (glyph) {
    case IconGlyph::Cart:
        // An open polyline from (2, 4) around the basket, ending at (6, 7) on its top edge, with
        // two wheels below it.
        p.drawPolyline(QPolygonF({{2, 4}, {5, 4}, {7.5, 15}, {18.5, 15}, {21, 7}, {6, 7}}));
        p.drawEllipse(QPointF(9, 19.5), 1.6, 1.6);
        p.drawEllipse(QPointF(17, 19.5), 1.6, 1.6);
        break;
    case IconGlyph::Grid:
        // Four 7 by 7 squares at x and y of 3.5 and 13.5, leaving a 3-unit gap between them.
        for (qreal x : {3.5, 13.5})
            for (qreal y : {3.5, 13.5})
                p.drawRoundedRect(QRectF(x, y, 7, 7), 1.5, 1.5);
        break;
    case IconGlyph::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The handle starts at (15.5, 15.5), about 7.07 from the centre, just outside the ring of
        // radius 6.5.
        p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
        break;
    case IconGlyph::Star:
        p.drawPath(starPath());
        break;
    case IconGlyph::StarFilled:
        // The fill is set on the caller's painter, in the pen's colour.
        p.setBrush(colour);
        p.drawPath(starPath());
        break;
    case IconGlyph::Sweep:
        p.drawLine(QPointF(20, 3), QPointF(12, 11));
        p.drawPolygon(QPolygonF({{9, 9}, {15, 15}, {11, 21}, {3, 13}}));
        p.drawLine(QPointF(6, 16), QPointF(9, 13));
        break;
    case IconGlyph::Card:
        p.drawRoundedRect(QRectF(2, 5, 20, 14), 2, 2);
        p.drawLine(QPointF(2, 10), QPointF(22, 10));
        p.drawLine(QPointF(6, 15), QPointF(10, 15));
        break;
    case IconGlyph::Check:
        p.drawPolyline(QPolygonF({{4, 12.5}, {9.5, 18}, {20, 6.5}}));
        break;
    case IconGlyph::CheckCircle:
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawPolyline(QPolygonF({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}}));
        break;
    case IconGlyph::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({{5, 6}, {16, 3}, {17, 6}}));
        p.drawRoundedRect(QRectF(14, 11, 7, 4), 1, 1);
        break;
    case IconGlyph::Bank:
        p.drawPolygon(QPolygonF({{3, 9}, {12, 3.5}, {21, 9}}));
        // Four columns stand between the roof's base at y 9 and the floor line at y 20.5.
        for (qreal x : {6.0, 10.0, 14.0, 18.0})
            p.drawLine(QPointF(x, 11), QPointF(x, 17.5));
        p.drawLine(QPointF(3, 20.5), QPointF(21, 20.5));
        break;
    case IconGlyph::Signal:
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5 + 4.5 * i, 20), QPointF(5 + 4.5 * i, 17 - 4 * i));
        break;
    case IconGlyph::PhoneSetup:
        p.drawRoundedRect(QRectF(6, 2, 12, 20), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        p.drawEllipse(QPointF(12, 10), 2.5, 2.5);
        break;
    case IconGlyph::Category:
        p.drawPolygon(QPolygonF({{12, 3}, {17, 11}, {7, 11}}));
        p.drawEllipse(QPointF(17, 17), 4, 4);
        p.drawRect(QRectF(3, 13.5, 7, 7));
        break;
    case IconGlyph::Plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case IconGlyph::Minus:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    default:
        // Any other glyph draws nothing and reports false.
        return false;
    }
    return true;
}

} // namespace norvelle
