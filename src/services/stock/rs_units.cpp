/*
 * Maps the units a quantity is typed in to the three base units it is stored in, and formats
 * stored quantities for display, switching grams and millilitres to kg and L at 1000.
 */
#include "services/stock/rs_units.h"

#include <cmath>

namespace norvelle {

const QStringList& RsUnits::baseUnits()
{
    static const QStringList units{grams, millilitres, piece};
    return units;
}

const QStringList& RsUnits::entryUnits()
{
    static const QStringList units{grams, kilograms, millilitres, litres, piece, unit};
    return units;
}

QString RsUnits::family(const QString& entryUnit)
{
    if (entryUnit == grams || entryUnit == kilograms)
        return grams;
    if (entryUnit == millilitres || entryUnit == litres)
        return millilitres;
    return piece;
}

double RsUnits::factor(const QString& entryUnit)
{
    return entryUnit == kilograms || entryUnit == litres ? 1000.0 : 1.0;
}

QStringList RsUnits::unitsFor(const QString& baseUnit)
{
    // A text that is not a base unit gives an empty list, not the piece family that family() falls
    // back to.
    if (!baseUnits().contains(baseUnit))
        return {};
    QStringList units;
    for (const QString& entry : entryUnits()) {
        // Because family() sends every other text to piece, unitsFor("piece") gives "piece" and
        // "unit".
        if (family(entry) == baseUnit)
            units.push_back(entry);
    }
    return units;
}

QString RsUnits::display(const QString& baseUnit, double quantity)
{
    // std::abs lets negative stock switch too: -2000 g reads "-2 kg".
    if (baseUnit == grams && std::abs(quantity) >= 1000.0)
        return fmt(quantity / 1000.0) + QStringLiteral(" kg");
    if (baseUnit == millilitres && std::abs(quantity) >= 1000.0)
        return fmt(quantity / 1000.0) + QStringLiteral(" L");
    return fmt(quantity) + u' ' + baseUnit;
}

QString RsUnits::fmt(double value)
{
    QString text = QString::number(value, 'f', 3);
    // The dot test keeps the zeros of a whole number such as "1000" from being chopped.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative amount rounds to "-0", which a shop would read as a fault.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace norvelle
