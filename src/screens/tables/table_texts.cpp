#include "screens/tables/table_texts.h"

#include "services/pos/currency_book.h"

namespace norvelle {

QString tableAmountText(double amount)
{
    return QString::number(amount, 'f', 2) + u' ' + currencySymbol(QStringLiteral("SDG"));
}

QString quantityText(double quantity)
{
    return QString::number(quantity, 'f', 0);
}

QString lineSumText(double quantity, double unitPrice)
{
    return quantityText(quantity) + QStringLiteral(" × ") + QString::number(unitPrice, 'f', 2) + QStringLiteral(" = ")
           + QString::number(quantity * unitPrice, 'f', 2);
}

namespace {

// A count of lines with the word that Arabic puts after it: dual, plural
// from 3 to 10, singular accusative from 11 to 99, singular past a hundred
// (by the count's last two digits).
QString linesCounted(int lines)
{
    if (lines == 1)
        return QStringLiteral("صنف واحد");
    if (lines == 2)
        return QStringLiteral("صنفان");
    const int lastTwo = lines % 100;
    const QString word = lastTwo >= 3 && lastTwo <= 10 ? QStringLiteral("أصناف")
                         : lastTwo >= 11               ? QStringLiteral("صنفًا")
                                                       : QStringLiteral("صنف");
    return QString::number(lines) + u' ' + word;
}

} // namespace

QString tableContentsText(int lines, double due)
{
    return QStringLiteral("على الطاولة ") + linesCounted(lines) + QStringLiteral("، المستحق ") + tableAmountText(due);
}

QString productNameIn(const ProductsById& products, const QString& productId)
{
    const auto it = products.constFind(productId);
    return it == products.constEnd() ? QStringLiteral("صنف محذوف") : it->name;
}

} // namespace norvelle
