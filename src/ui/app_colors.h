#pragma once

#include <QColor>

namespace norvelle::AppColors {

// The dark palette. Green is the accent and the colour of success, red the
// colour of errors; every screen takes its colours from here.
inline constexpr QRgb background = 0xFF0F172A; // pages; text on coloured surfaces
inline constexpr QRgb surface = 0xFF1E293B;    // cards, dialogs, menus, chips, field fill
inline constexpr QRgb raised = 0xFF334155;     // disabled buttons and chips, highest container
inline constexpr QRgb outline = 0xFF475569;    // borders of cards, dialogs, fields; dividers
inline constexpr QRgb primary = 0xFF10B981;    // green accent: buttons, selection, focus, success
inline constexpr QRgb secondary = 0xFF60A5FA;  // blue
inline constexpr QRgb tertiary = 0xFFA78BFA;   // violet
inline constexpr QRgb error = 0xFFF87171;      // red: error texts and borders, error snack bars
inline constexpr QRgb text = 0xFFF8FAFC;       // body and title text, icons
inline constexpr QRgb mutedText = 0xFFA3B1C6;  // small text, labels, hints, disabled text

inline constexpr QRgb disabledButtonText = 0xFFCBD5E1;
inline constexpr QRgb tooltipBackground = text;
inline constexpr QRgb tooltipText = background;

// Snack bars: success, error and partial success or warning.
inline constexpr QRgb success = primary;
inline constexpr QRgb warning = 0xFFF59E0B;

// Text selection shows the accent at 35 % opacity.
inline constexpr int selectionAlpha = 89;
// Status boxes are filled with their colour at 10 % opacity.
inline constexpr int fillAlpha = 26;
// A dialog dims the window under it with the background at 60 % opacity.
inline constexpr int scrimAlpha = 153;

// Behind a QR code: scanners need it light.
inline constexpr QRgb qrPaper = 0xFFFFFFFF;

// Behind the camera view of the QR scanner.
inline constexpr QRgb cameraBackdrop = 0xFF000000;

} // namespace norvelle::AppColors
