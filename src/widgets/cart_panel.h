#pragma once

#include "models/cart_item.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace norvelle {

class KeyedRows;
class NumberField;
class ProgressButton;
class VerticalScroll;

// What the cart panel shows; the sale screen gives all of it at once.
struct CartPanelView {
    std::vector<CartItem> items; // unit prices already in the sale currency
    double discount = 0.0;       // in the sale currency
    QString paymentMethod = QStringLiteral("cash");
    QString saleCurrencySymbol;
    bool printCustomerReceipt = true;
    bool isSubmitting = false;
    double fontScale = 1.0;
};

// The cart of the sale screen: its lines with their quantity controls, the
// discount, the payment method, the customer-invoice box, the totals and the
// pay button. It keeps no sale data: every change is reported, and the sale
// screen answers with a new view.
//
// Its buttons take the focus only from the keyboard, never from a click, so
// that a barcode reader keeps typing into the field that has it.
class CartPanel : public QWidget {
    Q_OBJECT
public:
    explicit CartPanel(QWidget* parent = nullptr);
    ~CartPanel() override;

    void setView(CartPanelView view);
    const CartPanelView& view() const { return m_view; }

    // The sum of the lines, each rounded to the cent first; and the total the
    // sale would record with the discount (see SaleAmounts).
    static double subtotalOf(const std::vector<CartItem>& items);
    static double netOf(const std::vector<CartItem>& items, double discount);
    // What the discount field's text counts as: the number it reads as, or 0
    // when it does not read as a finite number.
    static double discountOf(const QString& text);

    // The controls a person uses.
    NumberField* discountField() const { return m_discount; }
    ProgressButton* payButton() const { return m_pay; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* cashOption() const { return m_cash; }
    QPushButton* bankOption() const { return m_bank; }
    QCheckBox* customerReceiptBox() const { return m_receipt; }
    int lineCount() const;
    struct LineControls {
        QLabel* computation;
        QAbstractButton* remove;
        QAbstractButton* minus;
        QAbstractButton* plus;
    };
    // A line's controls stay the same widgets while its product stays in
    // the cart, whatever else changes.
    LineControls line(int row) const;
    // The amounts as shown; the discount's is empty while its row is hidden.
    QString subtotalText() const;
    QString discountText() const;
    QString netText() const;

Q_SIGNALS:
    void quantityChanged(const QString& productId, double quantity);
    void removeItem(const QString& productId);
    void clearCart();
    void discountChanged(double value);
    void paymentMethodChanged(const QString& method);
    void printCustomerReceiptChanged(bool value);
    void submit();

private:
    void showLines();
    void updateAmounts();
    void applyFontScale();
    void syncDiscountField();

    CartPanelView m_view;
    QLabel* m_title;
    QPushButton* m_clear;
    VerticalScroll* m_scroll;
    QWidget* m_linesBox;
    QVBoxLayout* m_linesLayout;
    QWidget* m_emptyBox;
    std::unique_ptr<KeyedRows> m_lines;
    QLabel* m_discountLabel;
    NumberField* m_discount;
    QLabel* m_paymentLabel;
    QPushButton* m_cash;
    QPushButton* m_bank;
    QCheckBox* m_receipt;
    QLabel* m_subtotalLabel;
    QLabel* m_subtotal;
    QWidget* m_discountRow;
    QLabel* m_discountRowLabel;
    QLabel* m_discountAmount;
    QLabel* m_netLabel;
    QLabel* m_net;
    ProgressButton* m_pay;
};

} // namespace norvelle
