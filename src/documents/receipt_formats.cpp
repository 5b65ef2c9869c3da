/*
 * Formats the figures and times printed on receipts. Amounts and quantities share one fixed-point
 * helper that also drops the sign of a negative zero. Moments are printed in local time, and two
 * currency codes map to one-letter symbols.
 */
#include "documents/receipt_formats.h"

#include <algorithm>

namespace norvelle {

namespace {

// Qt rounds the double's exact value correctly and exact halves away from
// zero (0.125 → "0.13", 2.5 → "3"), which is the receipts' rounding.
QString fixedPoint(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // E.g. -0.004 at two decimals gives "-0.00"; every character is a sign, zero or point, so the
    // sign is removed and "0.00" is printed, while "-0.01" keeps its sign.
    const bool roundsToZero =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'-' || c == u'0' || c == u'.'; });
    if (roundsToZero && text.startsWith(u'-'))
        text.remove(0, 1);
    return text;
}

} // namespace

QString formatReceiptAmount(double amount)
{
    return fixedPoint(amount, 2);
}

QString formatReceiptQuantity(double quantity)
{
    return fixedPoint(quantity, 0);
}

QString formatReceiptDateTime(const QDateTime& moment)
{
    // Converting first makes the printed fields follow this machine's time zone, whatever zone the
    // moment carries.
    const QDateTime local = moment.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString receiptCurrencySymbol(QStringView currencyCode)
{
    if (currencyCode == u"SDG")
        return QStringLiteral("ج");
    if (currencyCode == u"USD")
        return QStringLiteral("د");
    return currencyCode.toString();
}

} // namespace norvelle
