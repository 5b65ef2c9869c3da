#pragma once

#include <QString>
#include <QStringList>

namespace norvelle {

struct CartItem;

// What a screen reader hears of a change to a cart (the sale's, or a
// table's order), the cashier seeing it in the cart itself: what changed,
// briefly, and the amount due as the cart shows it ("طبق رقم 1، الكمية 2،
// المستحق 407.00 ج").
namespace CartAnnouncements {

// A line added or whose quantity changed.
QString line(const CartItem& item, const QString& due);
QString line(const QString& name, double quantity, const QString& due);
QString removed(const QString& name, const QString& due);
// A line that was sent already (a table's saved line) and is cancelled.
QString cancelled(const QString& name, const QString& due);
// The discount as the cart shows it beside its amounts.
QString discount(const QString& discount, const QString& due);
QString cleared(const QString& due);
// A change to the cart refused while its sale is rung up.
QString heldBySale();
// A scanned code that added nothing: what the products show in place of
// the grid when they show nothing, else how many products have the code.
QString scanAddedNothing(const QString& shownInstead, size_t withTheCode);
// A scanned code that added nothing, named: it shows nowhere (it waited
// for the products to be read, out of the search field).
QString codeAddedNothing(const QString& code, size_t withTheCode);
// Scanned codes dropped unread: the products they waited for could not be read.
QString scansDropped(const QStringList& codes);

} // namespace CartAnnouncements

} // namespace norvelle
