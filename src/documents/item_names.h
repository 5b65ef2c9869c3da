#pragma once

#include "database/tables.h"

#include <QHash>
#include <QString>

namespace norvelle {

// The products a document names its lines after, by product id.
using ProductsById = QHash<QString, LocalProduct>;

// The printed name of a line's product: its name, or "منتج غير معروف" when
// the product is not among the given ones.
inline QString itemName(const ProductsById& products, const QString& productId)
{
    const auto found = products.constFind(productId);
    return found == products.cend() ? QStringLiteral("منتج غير معروف") : found->name;
}

} // namespace norvelle
