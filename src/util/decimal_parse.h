#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace norvelle {

// Strict readers for numbers typed by users or received as text. Surrounding
// blanks are ignored; anything else that is not part of the number makes the
// whole text unreadable (std::nullopt) rather than giving a partial value.
//
// Digits may be ASCII or Arabic-Indic (U+0660–U+0669), as an Arabic keyboard
// types them, and the decimal separator may be "." or the Arabic "٫" (U+066B).
// Thousands separators of either script are refused.

// An optional sign, digits with an optional fraction (at least one digit on
// either side of the separator: "5.", ".5" and "5.25" read, "." does not), and an
// optional exponent ("e" or "E", optional sign, digits). The value is the double
// nearest to the text. "nan", "inf", hexadecimal and numbers beyond the range
// of a double (1e400, but also 1e-400, which would silently become 0) are refused.
std::optional<double> parseDecimal(QStringView text);

// An optional sign and digits only; refused when outside the range of qint64.
std::optional<qint64> parseWholeNumber(QStringView text);

} // namespace norvelle
