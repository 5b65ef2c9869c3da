#pragma once

#include "documents/receipt_document.h"
#include "documents/receipt_fonts.h"

#include <QByteArray>

#include <stdexcept>

namespace norvelle {

// The PDF writer could not produce the document.
class ReceiptRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The receipt page: 80 mm wide, exactly as tall as its content plus the
// margins, 8 mm left and right, 4 mm top and bottom.
namespace receipt_page {
inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double kWidthMm = 80.0;
inline constexpr double kSideMarginMm = 8.0;
inline constexpr double kEndMarginMm = 4.0;
inline constexpr double kTextWidthPt = (kWidthMm - 2 * kSideMarginMm) * kPointsPerMm;
} // namespace receipt_page

// Lays the blocks out right to left in the given fonts and writes one page of
// PDF with both fonts embedded. The PDF writer sizes pages in whole points, so
// the page is 227 pt wide and its height is rounded up to the next point.
QByteArray renderReceiptPdf(const ReceiptDocument& document, const ReceiptFonts& fonts);

} // namespace norvelle
