/*
 * Turns stock movements into rows for the ledger table. It supplies the fixed headers, maps each
 * movement type code to its Arabic label, and builds one row of cells per movement. Each
 * movement's material is looked up by id in the active materials passed in, so its name and base
 * unit come from there, with placeholders when it is absent.
 */
#include "screens/restaurant/inventory/rs_ledger_rows.h"

#include "screens/restaurant/common/rs_codes.h"
#include "screens/restaurant/common/rs_format.h"
#include "services/stock/stock_movement_types.h"
#include "util/bidi_text.h"

namespace norvelle {

namespace {

const std::vector<RsCode>& movementTypeLabels()
{
    namespace type = RsMovementType;
    // Built on the first call and shared by every later one, so labelling many rows does not
    // rebuild the list.
    static const std::vector<RsCode> labels{
        {type::purchase, QStringLiteral("شراء")},
        {type::saleTheoretical, QStringLiteral("بيع (نظري)")},
        {type::waste, QStringLiteral("هدر")},
        {type::adjustmentIn, QStringLiteral("تعديل +")},
        {type::adjustmentOut, QStringLiteral("تعديل -")},
        {type::transferIn, QStringLiteral("تحويل وارد")},
        {type::transferOut, QStringLiteral("تحويل صادر")},
        {type::saleReturn, QStringLiteral("مرتجع")},
        {type::countAdjustment, QStringLiteral("تسوية جرد")},
    };
    return labels;
}

} // namespace

const QStringList& rsLedgerHeaders()
{
    static const QStringList headers{QStringLiteral("التاريخ"), QStringLiteral("المادة"),  QStringLiteral("النوع"),
                                     QStringLiteral("الكمية"),  QStringLiteral("التكلفة"), QStringLiteral("ملاحظات")};
    return headers;
}

QString rsMovementLabel(const QString& type)
{
    return rsCodeLabel(movementTypeLabels(), type);
}

std::vector<RsCell> rsLedgerCells(const LocalRsMovement& movement, const QHash<QString, LocalRsMaterial>& materials)
{
    const auto material = materials.constFind(movement.materialId);
    const bool known = material != materials.cend();
    std::vector<RsCell> cells;
    // Day and time read left to right inside the page.
    cells.emplace_back(isolateLeftToRight(movement.movementDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    // An unknown material shows "؟" and falls back to "g" below, so its quantity is still written
    // with a base unit.
    cells.emplace_back(known ? material->name : QStringLiteral("؟"));
    cells.emplace_back(rsMovementLabel(movement.movementType));
    // A quantity of exactly 0 counts as incoming and takes the success tone: -250 shows red, while
    // 0 and 250 show green.
    cells.emplace_back(rsQuantity(known ? material->baseUnit : QStringLiteral("g"), movement.quantity),
                       movement.quantity >= 0 ? TextTone::Success : TextTone::Error);
    cells.emplace_back(rsMoney(movement.totalCost));
    // A missing note and an empty one both show "-".
    cells.emplace_back(movement.notes && !movement.notes->isEmpty() ? *movement.notes : QStringLiteral("-"));
    return cells;
}

} // namespace norvelle
