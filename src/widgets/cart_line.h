#pragma once

#include "models/cart_item.h"

#include <QWidget>

class QAbstractButton;
class QFrame;
class QLabel;
class QToolButton;

namespace norvelle {

class ElidedLabel;

// One line of the sale screen's cart: the product's name over "quantity ×
// price = total", and beside both − quantity + and the red × that takes the
// line away. The cart shows each change in the line it has (setItem): a
// reader on one of its buttons stays on it while the cart changes.
class CartLine : public QWidget {
    Q_OBJECT
public:
    explicit CartLine(QWidget* parent = nullptr);

    // Shows the item's name, quantity and amounts; its buttons name it.
    void setItem(const CartItem& item, const QString& currencySymbol, double fontScale);
    const CartItem& item() const { return m_item; }

    QLabel* computation() const { return m_computation; }
    QAbstractButton* removeButton() const;
    QAbstractButton* minusButton() const;
    QAbstractButton* plusButton() const;

Q_SIGNALS:
    // The quantity the person asked for: one more or one fewer.
    void quantityChosen(double quantity);
    void removeClicked();

private:
    CartItem m_item;
    ElidedLabel* m_name;
    QLabel* m_computation;
    QLabel* m_quantity;
    QToolButton* m_remove;
    QToolButton* m_minus;
    QToolButton* m_plus;
};

// What the cart's parts share: a font of so many pixels, an amount with its
// currency, and the line between parts.
void setCartFont(QWidget* widget, double pixels, bool bold);
QString cartMoney(double amount, const QString& symbol);
QFrame* cartDivider();

} // namespace norvelle
