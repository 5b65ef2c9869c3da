/*
 * Turns report figures into display strings. Amounts get two fixed decimals and a symbol, and a
 * sale amount gets a base equivalent. Payment and shift labels and piece and invoice counts are
 * also built here. Signs are kept in front through keepSignInFront, and ids and dates are isolated
 * left to right so they read correctly inside Arabic text.
 */
#include "screens/reports/report_texts.h"

#include "services/pos/currency_book.h"
#include "util/bidi_text.h"

#include <cmath>

namespace norvelle::ReportTexts {

QString amount(double value, const QString& symbol)
{
    // "-0.00" would read as a loss of nothing.
    const double shown = std::abs(value) < 0.005 ? 0.0 : value;
    return keepSignInFront(QString::number(shown, 'f', 2)) + QLatin1Char(' ') + symbol;
}

QString deduction(double value, const QString& symbol)
{
    // The minus is added to the absolute value, so 3.5 and -3.5 both give "-3.50".
    return keepSignInFront(QLatin1Char('-') + QString::number(std::abs(value), 'f', 2)) + QLatin1Char(' ') + symbol;
}

QString saleAmount(const ListedSale& sale, const CurrencyBook& book)
{
    QString text = amount(sale.totalAmount, book.symbolOf(sale.currencyCode));
    // Compared by code: a sale in the base currency shows once, and any other sale adds its stored
    // baseAmount, not a rate applied here.
    if (sale.currencyCode != book.base().code)
        text += QStringLiteral(" (≈ ") + amount(sale.baseAmount, book.base().symbol) + QLatin1Char(')');
    return text;
}

QString payment(const QString& method)
{
    return method == QLatin1String("cash") ? QStringLiteral("نقدي") : QStringLiteral("بنكي");
}

QString shiftChoice(const LocalShift& shift)
{
    return QStringLiteral("وردية ") + isolateLeftToRight(shift.id.left(4)) + QStringLiteral(" (")
           + isolateLeftToRight(shift.openedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) + QStringLiteral(") - ")
           + (shift.status == QLatin1String("open") ? QStringLiteral("مفتوحة") : QStringLiteral("مغلقة"));
}

QString pieces(double quantity)
{
    // floor(x + 0.5) rounds halves up: 2.5 gives 3, 2.4 gives 2, and -2.5 gives -2.
    return QString::number(qint64(std::floor(quantity + 0.5))) + QStringLiteral(" قطعة");
}

QString invoices(qint64 count)
{
    return QString::number(count) + QStringLiteral(" فاتورة");
}

} // namespace norvelle::ReportTexts
