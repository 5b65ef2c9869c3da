/*
 * Decides which products the sale grid lists and which ones a barcode text picks out.
 * shownProducts runs ProductFilter::shows over every product and keeps its position, while
 * barcodeMatches compares whole barcodes.
 */
#include "screens/sale/product_filter.h"

namespace norvelle {

bool ProductFilter::shows(const LocalProduct& product, const QSet<QString>& favorites) const
{
    if (favoritesOnly && !favorites.contains(product.id))
        return false;
    if (!favoritesOnly && categoryId && product.categoryId != categoryId)
        return false;
    // An empty search passes every product the earlier tests let through; a product without a
    // barcode can match by name only.
    return search.isEmpty() || product.name.contains(search)
        || (product.barcode && product.barcode->contains(search));
}

std::vector<int> shownProducts(const std::vector<LocalProduct>& products, const ProductFilter& filter,
                               const QSet<QString>& favorites)
{
    std::vector<int> shown;
    shown.reserve(products.size());
    // Positions, not copies, are kept so the grid model can index into the screen's own list.
    for (int i = 0; i < int(products.size()); ++i)
        if (filter.shows(products[size_t(i)], favorites))
            shown.push_back(i);
    return shown;
}

std::vector<const LocalProduct*> barcodeMatches(const std::vector<LocalProduct>& products, const QString& text)
{
    std::vector<const LocalProduct*> found;
    for (const LocalProduct& product : products)
        if (product.barcode && *product.barcode == text)
            found.push_back(&product);
    return found;
}

} // namespace norvelle
