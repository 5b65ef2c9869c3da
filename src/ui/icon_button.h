#pragma once

#include "ui/painted_icon.h"

class QToolButton;
class QWidget;

namespace norvelle {

// A round button that shows only an icon. Its tooltip says what it does and
// is also its accessible name, since it has no text of its own.
QToolButton* makeIconButton(IconGlyph glyph, const QString& tooltip, QWidget* parent = nullptr);

} // namespace norvelle
