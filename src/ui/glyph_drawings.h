#pragma once

#include "ui/painted_icon.h"

class QPainter;

namespace norvelle {

// The glyphs of the status bar and the shift dialogs, and those of the
// counter (sale screen, cart, product cards, payment dialog), of the
// dining tables and of the restaurant stock, on the
// painter's 24 × 24 grid with its pen set. Each draws the glyphs it knows and
// answers false for the others.
bool drawStatusGlyph(QPainter& p, IconGlyph glyph);
bool drawCounterGlyph(QPainter& p, IconGlyph glyph);
bool drawTableGlyph(QPainter& p, IconGlyph glyph);
bool drawStockGlyph(QPainter& p, IconGlyph glyph);

} // namespace norvelle
