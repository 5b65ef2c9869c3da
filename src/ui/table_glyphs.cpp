/*
 * Draws a few icon glyphs (a fork and knife, a bookmark outline or filled, a table) with the
 * painter's current pen. It returns false, having drawn nothing, for any other glyph.
 */
#include "ui/glyph_drawings.h"
#include "ui/glyph_strokes.h"

#include <QPainterPath>
#include <QPolygonF>

namespace norvelle {

using namespace glyph_strokes;

namespace {

// A ribbon whose foot is notched: the outer corners reach 20.5 and the notch rises to 16. Both
// bookmark forms share this one outline.
QPainterPath bookmarkPath()
{
    QPainterPath mark;
    mark.moveTo(6, 4);
    mark.lineTo(18, 4);
    mark.lineTo(18, 20.5);
    mark.lineTo(12, 16);
    mark.lineTo(6, 20.5);
    mark.closeSubpath();
    return mark;
}

} // namespace

bool drawTableGlyph(QPainter& p, IconGlyph glyph)
{
    switch (glyph) {
    case IconGlyph::Dining:
        // The fork: three tines over a handle; the knife: a blade over a handle.
        for (qreal x : {5.0, 8.0, 11.0})
            p.drawLine(QPointF(x, 3), QPointF(x, 8));
        // The lower half of the ellipse joins the tines at their feet. Angles are in sixteenths of
        // a degree, so this starts at 180° and sweeps 180° through the bottom.
        p.drawArc(QRectF(5, 4, 6, 7), 180 * 16, 180 * 16);
        p.drawLine(QPointF(8, 11), QPointF(8, 21));
        // The knife's spine runs from 21 up to 3, then out to 19.5, down to 13 and back, which
        // closes the blade.
        p.drawPolyline(QPolygonF({{17, 21}, {17, 3}, {19.5, 6}, {19.5, 13}, {17, 13}}));
        break;
    case IconGlyph::Bookmark:
        p.drawPath(bookmarkPath());
        break;
    case IconGlyph::BookmarkFilled:
        // The brush is set to the pen's colour only between save and restore, so later glyphs on
        // this painter stay unfilled.
        p.save();
        p.setBrush(p.pen().color());
        p.drawPath(bookmarkPath());
        p.restore();
        break;
    case IconGlyph::Table:
        // A table top seen from the side, on two legs.
        p.drawRoundedRect(QRectF(3, 6, 18, 4), 1, 1);
        p.drawLine(QPointF(6, 10), QPointF(6, 20));
        p.drawLine(QPointF(18, 10), QPointF(18, 20));
        p.drawLine(QPointF(6, 15), QPointF(18, 15));
        break;
    default:
        return false;
    }
    return true;
}

} // namespace norvelle
