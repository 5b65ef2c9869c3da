/*
 * Keeps the counter's cart lines and finds each one by product id with a linear search. add copies
 * the product's name, barcode, price and unit into a new line. itemsIn turns the stored
 * base-currency prices into sale-currency prices on copies, so the kept lines stay unchanged.
 */
#include "screens/sale/sale_cart.h"

#include <algorithm>

namespace norvelle {

void SaleCart::add(const LocalProduct& product)
{
    const auto line = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const CartItem& item) { return item.productId == product.id; });
    if (line != m_items.end()) {
        line->quantity += 1;
        return;
    }
    m_items.push_back(CartItem{.productId = product.id,
                               .name = product.name,
                               .barcode = product.barcode,
                               .unitPrice = product.price,
                               .quantity = 1,
                               .unit = product.unit});
}

void SaleCart::setQuantity(const QString& productId, double quantity)
{
    const auto line = std::find_if(m_items.begin(), m_items.end(),
                                   [&](const CartItem& item) { return item.productId == productId; });
    // An unknown id is ignored; any quantity, zero included, is stored as given and the line
    // stays.
    if (line != m_items.end())
        line->quantity = quantity;
}

void SaleCart::remove(const QString& productId)
{
    std::erase_if(m_items, [&](const CartItem& item) { return item.productId == productId; });
}

std::vector<CartItem> SaleCart::itemsIn(double rate) const
{
    std::vector<CartItem> lines;
    lines.reserve(m_items.size());
    for (const CartItem& item : m_items)
        lines.push_back(item.copyWith(std::nullopt, item.unitPrice / rate));
    return lines;
}

} // namespace norvelle
