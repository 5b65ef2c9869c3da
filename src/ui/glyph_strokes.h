#pragma once

#include <QPainter>

#include <initializer_list>

// What the painted icons are drawn with: a 24 × 24 grid, 2-unit strokes in
// the pen's colour, and three small shapes the glyphs share.
namespace norvelle::glyph_strokes {

inline constexpr qreal grid = 24.0;
inline constexpr qreal stroke = 2.0;

inline void dot(QPainter& p, qreal x, qreal y, qreal radius)
{
    const QColor colour = p.pen().color();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(x, y), radius, radius);
    p.restore();
}

inline void square(QPainter& p, qreal x, qreal y, qreal side)
{
    p.fillRect(QRectF(x, y, side, side), p.pen().color());
}

inline void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(points.begin(), int(points.size()));
}

} // namespace norvelle::glyph_strokes
