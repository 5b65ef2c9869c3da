#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace norvelle {

// How the restaurant stock pages write numbers and days: Western digits and
// the English grouping, whatever the language of the page.

// "—" for none; else grouped thousands, a point and two decimals, a minus in
// front of a negative amount: 1234.5 gives "1,234.50".
QString rsMoney(std::optional<double> amount);
// "—" for none; else one decimal and "%": 12.345 gives "12.3%".
QString rsPct(std::optional<double> percent);
// The local calendar day as "yyyy-MM-dd".
QString rsDate(const QDateTime& moment);
// A period of days, "first  →  last", kept reading left to right (from the
// first day to the last) inside the right-to-left page.
QString rsPeriod(const QDate& first, const QDate& last);
// The first moment (00:00:00) of the moment's local calendar day.
QDateTime rsStartOfDay(const QDateTime& moment);
// The last millisecond (23:59:59.999) of the moment's local calendar day.
QDateTime rsEndOfDay(const QDateTime& moment);
// A quantity with its unit (RsUnits::display), kept reading left to right
// ("1.5 kg") inside the right-to-left page.
QString rsQuantity(const QString& baseUnit, double quantity);
// A quantity inside an Arabic line ("نظري: …"): the line reads on from its
// label to the number (kept left to right, a minus in front of it, as the
// tables show it), then to its unit.
QString rsQuantityInLine(const QString& baseUnit, double quantity);
// A text without right-to-left letters (an amount, a day, a code) kept
// reading left to right inside the right-to-left page, so that "-10.00"
// keeps its minus in front and "2024-03-05 09:05" its order. A text with
// Arabic letters, an empty one and one already kept so stay as they are.
QString rsLeftToRight(const QString& text);

} // namespace norvelle
