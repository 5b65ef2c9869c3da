/*
 * Keeps unsaved quantities per product in a vector searched linearly by product id, so drafts stay
 * in first-picked order; every mutator locates its entry through find and erases it once its
 * quantity reaches zero or less.
 */
#include "screens/tables/order_drafts.h"

#include <algorithm>

namespace norvelle {

std::vector<OrderDrafts::Draft>::iterator OrderDrafts::find(const QString& productId)
{
    return std::find_if(m_items.begin(), m_items.end(), [&](const Draft& d) { return d.first == productId; });
}

double OrderDrafts::quantityOf(const QString& productId) const
{
    // find is non-const; the cast only lets this read-only lookup reuse it.
    const auto it = const_cast<OrderDrafts*>(this)->find(productId);
    return it == m_items.end() ? 0.0 : it->second;
}

void OrderDrafts::add(const QString& productId)
{
    const auto it = find(productId);
    if (it == m_items.end())
        m_items.emplace_back(productId, 1.0);
    else
        it->second += 1.0;
}

void OrderDrafts::takeOne(const QString& productId)
{
    const auto it = find(productId);
    if (it == m_items.end())
        return;
    if (it->second <= 1.0)
        m_items.erase(it);
    else
        it->second -= 1.0;
}

void OrderDrafts::subtract(const QString& productId, double quantity)
{
    const auto it = find(productId);
    if (it == m_items.end())
        return;
    it->second -= quantity;
    // For example, 3 minus 3 leaves 0 and the draft goes.
    if (it->second <= 0.0)
        m_items.erase(it);
}

void OrderDrafts::remove(const QString& productId)
{
    const auto it = find(productId);
    if (it != m_items.end())
        m_items.erase(it);
}

} // namespace norvelle
