#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace norvelle {

// The line icons of the counter: the sale screen, its cart panel, product
// cards and payment dialog. Drawn with QPainter like the kit's own icons.
enum class SaleGlyph {
    Cart,
    Grid,
    Search,
    Star,
    StarFilled,
    Sweep,
    Money,
    Card,
    Check,
    CheckCircle,
    Wallet,
    Bank,
    Signal,
    PhoneSetup,
    Category,
    Plus,
    Minus,
};

// Draws the glyph into the rectangle (kept square, centred) in one colour.
void paintSaleGlyph(QPainter& painter, const QRectF& rect, SaleGlyph glyph, const QColor& colour);

// An icon of the glyph; disabled it is drawn at half strength.
QIcon saleIcon(SaleGlyph glyph, const QColor& colour);

} // namespace norvelle
