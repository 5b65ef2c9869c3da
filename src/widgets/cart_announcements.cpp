/*
 * Builds the spoken texts for cart changes as plain strings, without touching the cart. Most of
 * them end with the amount due, which withDue appends.
 */
#include "widgets/cart_announcements.h"

#include "models/cart_item.h"
#include "util/bidi_text.h"

namespace norvelle::CartAnnouncements {

namespace {

// Appends the due amount after an Arabic comma exactly as given; the caller formats it.
QString withDue(const QString& what, const QString& due)
{
    return what + QStringLiteral("، المستحق ") + due;
}

} // namespace

QString line(const CartItem& item, const QString& due)
{
    return line(item.name, item.quantity, due);
}

QString line(const QString& name, double quantity, const QString& due)
{
    // The quantity shows with no decimals, so 2.0 is read as 2.
    return withDue(name + QStringLiteral("، الكمية ") + QString::number(quantity, 'f', 0), due);
}

QString removed(const QString& name, const QString& due)
{
    return withDue(QStringLiteral("حذف الصنف: ") + name, due);
}

QString cancelled(const QString& name, const QString& due)
{
    return withDue(QStringLiteral("إلغاء الصنف: ") + name, due);
}

QString discount(const QString& discount, const QString& due)
{
    return withDue(QStringLiteral("الخصم ") + discount, due);
}

QString cleared(const QString& due)
{
    return withDue(QStringLiteral("السلة فارغة"), due);
}

QString heldBySale()
{
    return QStringLiteral("جارٍ إتمام البيع، لم تتغير السلة");
}

QString scanAddedNothing(const QString& shownInstead, size_t withTheCode)
{
    // Several matches come first, then the caller's replacement text, and only then the no-match
    // text; zero and one match both fall through.
    if (withTheCode > 1)
        return QStringLiteral("أكثر من صنف بهذا الباركود، اختر من الأصناف المعروضة");
    if (!shownInstead.isEmpty())
        return shownInstead;
    return QStringLiteral("لا يوجد صنف بهذا الباركود");
}

QString codeAddedNothing(const QString& code, size_t withTheCode)
{
    const QString named = isolateLeftToRight(code);
    if (withTheCode > 1)
        return QStringLiteral("أكثر من صنف بالباركود ") + named + QStringLiteral("، لم يُضف أي منها");
    return QStringLiteral("لا يوجد صنف بالباركود ") + named;
}

QString scansDropped(const QStringList& codes)
{
    QStringList named;
    for (const QString& code : codes)
        named << isolateLeftToRight(code);
    // A single code takes the singular wording; an empty list takes the plural wording with
    // nothing after it.
    if (named.size() == 1)
        return QStringLiteral("تعذّرت قراءة الأصناف، فلم يُضف الباركود الممسوح: ") + named.front();
    return QStringLiteral("تعذّرت قراءة الأصناف، فلم تُضف الباركودات الممسوحة: ") + named.join(QStringLiteral("، "));
}

} // namespace norvelle::CartAnnouncements
