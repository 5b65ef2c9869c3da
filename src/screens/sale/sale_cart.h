#pragma once

#include "database/tables.h"
#include "models/cart_item.h"

#include <vector>

namespace norvelle {

// The cart of the counter: one line per product, in the order of first
// addition, with unit prices in the base currency. It lives only as long as
// the sale screen; a line keeps the name and price it had when it was added.
class SaleCart {
public:
    const std::vector<CartItem>& items() const { return m_items; }
    bool isEmpty() const { return m_items.empty(); }

    // One more of the product: its line grows by 1 in place, or a new line
    // of 1 is appended.
    void add(const LocalProduct& product);
    // The line of the product gets the quantity; nothing when there is none.
    void setQuantity(const QString& productId, double quantity);
    // Every line of the product goes.
    void remove(const QString& productId);
    void clear() { m_items.clear(); }

    // The lines with unit prices divided by the rate (base units per unit of
    // the sale currency), not rounded.
    std::vector<CartItem> itemsIn(double rate) const;

private:
    std::vector<CartItem> m_items;
};

} // namespace norvelle
