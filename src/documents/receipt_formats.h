#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace norvelle {

// The number and date formats of the printed documents.

// Two decimals, "." as the point, no grouping, "-" before a negative amount;
// the value is rounded to two decimals with halves away from zero. An amount
// that rounds to zero prints as "0.00", never "-0.00".
QString formatReceiptAmount(double amount);

// As the amount, with no decimals: 2.5 prints as 3.
QString formatReceiptQuantity(double quantity);

// Local time as "2024-03-07 09:05": year as its plain number, the rest with
// two digits, 24-hour clock, no seconds.
QString formatReceiptDateTime(const QDateTime& moment);

// The printed symbol of a currency: "ج" for SDG, "د" for USD, else the code.
QString receiptCurrencySymbol(QStringView currencyCode);

} // namespace norvelle
