#pragma once

#include <QFrame>

class QAbstractButton;
class QGridLayout;
class QLabel;

namespace norvelle {

// One row of a table's order: the product's name with a button that drops
// it (none when the user may not), the sum "quantity × price = amount", and
// − quantity + . The row only reports the presses. Shown anew (setView), it
// keeps its widgets: a reader on one of its buttons stays on it.
class OrderLineRow : public QFrame {
    Q_OBJECT
public:
    struct View {
        QString name;
        double quantity = 0;
        double unitPrice = 0;
    };
    // dropTooltip: the drop button's tooltip; empty for a row without one.
    OrderLineRow(const View& view, const QString& dropTooltip, QWidget* parent = nullptr);

    void setView(const View& view);
    void setDropTooltip(const QString& dropTooltip);

    QLabel* nameLabel() const { return m_name; }
    QLabel* sumLabel() const { return m_sum; }
    QLabel* quantityLabel() const { return m_quantity; }
    QAbstractButton* dropButton() const { return m_drop; }
    QAbstractButton* minusButton() const { return m_minus; }
    QAbstractButton* plusButton() const { return m_plus; }

Q_SIGNALS:
    void dropClicked();
    void minusClicked();
    void plusClicked();

private:
    QGridLayout* m_layout;
    QLabel* m_name;
    QLabel* m_sum;
    QLabel* m_quantity;
    QAbstractButton* m_drop = nullptr;
    QAbstractButton* m_minus;
    QAbstractButton* m_plus;
};

} // namespace norvelle
