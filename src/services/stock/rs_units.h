#pragma once

#include <QString>
#include <QStringList>

namespace norvelle {

// The units of restaurant stock. Every stored quantity of a material is in
// its base unit ("g", "ml" or "piece"); a quantity typed in an entry unit
// becomes base units by multiplying it by the unit's factor. Purchases also
// take "package", which the service converts with the material's package
// quantity.
class RsUnits {
public:
    static inline const QString grams = QStringLiteral("g");
    static inline const QString kilograms = QStringLiteral("kg");
    static inline const QString millilitres = QStringLiteral("ml");
    static inline const QString litres = QStringLiteral("L");
    static inline const QString piece = QStringLiteral("piece");
    static inline const QString unit = QStringLiteral("unit");
    static inline const QString package = QStringLiteral("package");

    // "g", "ml", "piece": the units a material can be kept in.
    static const QStringList& baseUnits();
    // "g", "kg", "ml", "L", "piece", "unit", in that order.
    static const QStringList& entryUnits();

    // The base unit an entry unit belongs to: "g" for "g" and "kg", "ml" for
    // "ml" and "L", "piece" for every other text.
    static QString family(const QString& entryUnit);
    // 1000 for "kg" and "L", 1 for every other text.
    static double factor(const QString& entryUnit);
    // The entry units of a base unit, in entry order; none for a text that is
    // not a base unit.
    static QStringList unitsFor(const QString& baseUnit);

    // A quantity with its unit: 1500 g reads "1.5 kg", 1000 ml "1 L", 250 g
    // "250 g", 2 piece "2 piece". Only a quantity of at least 1000 (before
    // rounding) moves to kg or L, so 999.9996 g reads "1000 g".
    static QString display(const QString& baseUnit, double quantity);
    // The number with at most 3 decimals and no trailing zeros: 0.1234 gives
    // "0.123", 2.5 "2.5", 3 "3". A value that rounds to zero reads "0".
    static QString fmt(double value);
};

} // namespace norvelle
