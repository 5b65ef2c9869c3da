#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace norvelle {

// The unsaved picks of a table's order: a quantity per product, in the
// order the products were first picked. They live only in the screen.
class OrderDrafts {
public:
    using Draft = std::pair<QString, double>; // product id, quantity

    const std::vector<Draft>& items() const { return m_items; }
    bool isEmpty() const { return m_items.empty(); }
    int size() const { return int(m_items.size()); }
    // The product's quantity, 0 when it has no draft.
    double quantityOf(const QString& productId) const;

    // One more: a new draft starts at 1.
    void add(const QString& productId);
    // One less: at 1 or less the draft goes.
    void takeOne(const QString& productId);
    void remove(const QString& productId);
    // The quantity is taken away (it was saved); a draft left with nothing goes.
    void subtract(const QString& productId, double quantity);
    void clear() { m_items.clear(); }

private:
    std::vector<Draft>::iterator find(const QString& productId);

    std::vector<Draft> m_items;
};

} // namespace norvelle
