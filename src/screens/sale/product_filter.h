#pragma once

#include "database/tables.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// Which products the grid shows. With the favourites filter on only
// favourites count and the category is ignored; the search text matches a
// name or a barcode anywhere in it, case counting.
struct ProductFilter {
    bool favoritesOnly = false;
    std::optional<QString> categoryId;
    QString search; // trimmed

    bool shows(const LocalProduct& product, const QSet<QString>& favorites) const;
};

// Indexes into products of the ones the filter shows, in list order.
std::vector<int> shownProducts(const std::vector<LocalProduct>& products, const ProductFilter& filter,
                               const QSet<QString>& favorites);

// The products whose barcode is exactly the text.
std::vector<const LocalProduct*> barcodeMatches(const std::vector<LocalProduct>& products, const QString& text);

} // namespace norvelle
