#pragma once

#include <QString>

#include <optional>

namespace norvelle {

// One line of a cart. Prices are in the sale currency. Only the product id,
// the unit price and the quantity are recorded with a sale; the name, barcode
// and unit are what the screens show.
struct CartItem {
    QString productId{};
    QString name{};
    std::optional<QString> barcode{};
    double unitPrice = 0.0;
    double quantity = 0.0;
    QString unit{};

    // The same line with the given values replaced.
    CartItem copyWith(std::optional<double> newQuantity = {}, std::optional<double> newUnitPrice = {}) const
    {
        CartItem copy = *this;
        if (newQuantity)
            copy.quantity = *newQuantity;
        if (newUnitPrice)
            copy.unitPrice = *newUnitPrice;
        return copy;
    }

    bool operator==(const CartItem&) const = default;
};

} // namespace norvelle
