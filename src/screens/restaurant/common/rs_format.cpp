#include "screens/restaurant/common/rs_format.h"

#include "services/stock/rs_units.h"
#include "util/bidi_text.h"

#include <QLocale>

#include <cmath>

namespace norvelle {

namespace {

const QString kRsNoFigure = QStringLiteral("—");

// A rounded amount of zero is written without a sign ("-0.00" reads as a debt).
double withoutNegativeZero(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) == 0.0 ? 0.0 : value;
}

} // namespace

QString rsMoney(std::optional<double> amount)
{
    if (!amount || !std::isfinite(*amount))
        return kRsNoFigure;
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(withoutNegativeZero(*amount, 2), 'f', 2);
}

QString rsPct(std::optional<double> percent)
{
    if (!percent || !std::isfinite(*percent))
        return kRsNoFigure;
    return QString::number(withoutNegativeZero(*percent, 1), 'f', 1) + QLatin1Char('%');
}

QString rsDate(const QDateTime& moment)
{
    return moment.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString rsPeriod(const QDate& first, const QDate& last)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return isolateLeftToRight(first.toString(format) + QStringLiteral("  →  ") + last.toString(format));
}

QDateTime rsStartOfDay(const QDateTime& moment)
{
    return QDateTime(moment.toLocalTime().date(), QTime(0, 0));
}

QDateTime rsEndOfDay(const QDateTime& moment)
{
    return QDateTime(moment.toLocalTime().date(), QTime(23, 59, 59, 999));
}

QString rsQuantity(const QString& baseUnit, double quantity)
{
    // A left-to-right isolate: the number stays before its unit.
    return isolateLeftToRight(RsUnits::display(baseUnit, quantity));
}

QString rsQuantityInLine(const QString& baseUnit, double quantity)
{
    // Only the number is isolated: the unit then follows it in the line's
    // own direction instead of standing between the label and the number.
    const QString shown = RsUnits::display(baseUnit, quantity);
    const qsizetype space = shown.lastIndexOf(u' ');
    return rsLeftToRight(shown.left(space)) + shown.mid(space);
}

QString rsLeftToRight(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QChar(0x2066)) || text.isRightToLeft())
        return text;
    return isolateLeftToRight(text);
}

} // namespace norvelle
