#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace norvelle {

// The line icons of the status bar and the shift dialogs, drawn like the
// kit's own on a 24 × 24 grid with 2-unit strokes.
enum class BarGlyph {
    Person,
    LockOpen,
    SignOut,
    Print,
    Money,
    LockClock,
};

// Draws the glyph into the rectangle (kept square, centred) in one colour.
void paintBarGlyph(QPainter& painter, const QRectF& rect, BarGlyph glyph, const QColor& colour);

// An icon of the glyph in the colour; disabled it takes disabledColour, or
// the colour at half strength when none is given.
QIcon barIcon(BarGlyph glyph, const QColor& colour, const QColor& disabledColour = {});

} // namespace norvelle
