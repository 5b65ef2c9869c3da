#pragma once

#include <QString>

namespace norvelle {

// The family of every text on screen.
inline const QString uiFontFamily = QStringLiteral("Tajawal");

// Registers the Tajawal faces compiled into the application's resources.
// Runs once per process; later calls give the first call's outcome. False, and
// each failure logged, when a face could not be loaded: the screens then fall
// back to a system font.
bool loadUiFonts();

} // namespace norvelle
