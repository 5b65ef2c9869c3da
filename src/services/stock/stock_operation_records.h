#pragma once

#include "database/app_database.h"
#include "util/bidi_text.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// The refusals of the stock operations, shown to the user as they stand.
inline const QString kRsNoPurchaseLinesText = QStringLiteral("لا توجد بنود في الفاتورة");
inline const QString kRsInvalidQuantityText = QStringLiteral("كمية غير صالحة");
inline const QString kRsInvalidDiscountText = QStringLiteral("قيمة الخصم غير صالحة");
inline const QString kRsInvalidTaxText = QStringLiteral("قيمة الضريبة غير صالحة");
inline const QString kRsInvalidLineTotalText = QStringLiteral("مبلغ البند غير صالح");
inline const QString kRsInvalidAmountText = QStringLiteral("المبلغ غير صالح");
inline const QString kRsSameWarehouseText = QStringLiteral("المخزن المصدر والوجهة متطابقان");
inline const QString kRsAdjustmentReasonText = QStringLiteral("سبب التعديل مطلوب");
inline const QString kRsUnknownWarehouseText = QStringLiteral("المخزن غير موجود");
inline const QString kRsUnknownPurchaseText = QStringLiteral("فاتورة الشراء غير موجودة");
inline const QString kRsUnknownExpenseText = QStringLiteral("المصروف غير موجود");
inline const QString kRsUnknownMaterialText = QStringLiteral("المادة غير موجودة");
inline const QString kRsInvalidDateText = QStringLiteral("تاريخ غير صالح");

// The refusal of a purchase line whose unit is not of the material's family.
inline QString rsUnitMismatchText(const QString& unit, const QString& materialName, const QString& baseUnit)
{
    return QStringLiteral("وحدة ") + unit + QStringLiteral(" غير متوافقة مع مادة ") + materialName
           + QStringLiteral(" (") + baseUnit + QStringLiteral(")");
}

// The first day a purchase invoice may be dated.
inline const QDate kRsFirstPurchaseDay(2020, 1, 1);

// The last day a purchase invoice may be dated when it is posted at `now`:
// the next day, for an invoice written up the evening before its goods.
inline QDate rsLastPurchaseDay(const QDateTime& now)
{
    return now.toLocalTime().date().addDays(1);
}

// The refusal of an invoice dated outside its days.
inline QString rsPurchaseDateRangeText(const QDate& first, const QDate& last)
{
    const auto day = [](const QDate& date) { return isolateLeftToRight(date.toString(QStringLiteral("yyyy-MM-dd"))); };
    return QStringLiteral("تاريخ الفاتورة خارج المدى المسموح: من %1 إلى %2").arg(day(first), day(last));
}

// One line of a purchase invoice as typed: the quantity in its own unit
// (RsUnits::package or an entry unit of the material's family) and the line's
// amount before the invoice discount.
struct RsPurchaseLine {
    QString materialId;
    double quantity = 0.0;
    QString unit;
    double lineTotal = 0.0;

    bool operator==(const RsPurchaseLine&) const = default;
};

// A purchase invoice to post. The discount is spread over the lines in
// proportion to their totals; the tax is added to the total but never to
// the unit costs.
struct RsPurchaseInput {
    QString warehouseId;
    std::optional<QString> supplierId;
    std::optional<QString> invoiceNumber;
    QDateTime date;
    std::vector<RsPurchaseLine> lines;
    double discount = 0.0;
    double tax = 0.0;
    std::optional<QString> notes;

    bool operator==(const RsPurchaseInput&) const = default;
};

// One line of a count sheet: an active material and what the ledger says
// the warehouse held of it at the sheet's date, in base units.
struct RsCountRow {
    LocalRsMaterial material;
    double theoreticalQty = 0.0;
};

// What the counter found of one material, in base units.
struct RsCountedQuantity {
    QString materialId;
    double quantity = 0.0;

    bool operator==(const RsCountedQuantity&) const = default;
};

} // namespace norvelle
