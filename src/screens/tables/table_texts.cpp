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

QString productNameIn(const ProductsById& products, const QString& productId)
{
    const auto it = products.constFind(productId);
    return it == products.constEnd() ? QStringLiteral("صنف محذوف") : it->name;
}

} // namespace norvelle
