#pragma once

#include <QString>

namespace norvelle {

// What a movement of the stock ledger is, as stored in movement_type.
namespace RsMovementType {
inline const QString purchase = QStringLiteral("PURCHASE");
inline const QString adjustmentIn = QStringLiteral("ADJUSTMENT_IN");
inline const QString adjustmentOut = QStringLiteral("ADJUSTMENT_OUT");
inline const QString transferIn = QStringLiteral("TRANSFER_IN");
inline const QString transferOut = QStringLiteral("TRANSFER_OUT");
inline const QString waste = QStringLiteral("WASTE");
inline const QString countAdjustment = QStringLiteral("COUNT_ADJUSTMENT");
inline const QString saleTheoretical = QStringLiteral("SALE_THEORETICAL");
inline const QString saleReturn = QStringLiteral("RETURN");
// Never written here, but read as a lot and as consumption.
inline const QString production = QStringLiteral("PRODUCTION");
inline const QString productionConsumption = QStringLiteral("PRODUCTION_CONSUMPTION");
} // namespace RsMovementType

// What caused a movement, as stored in reference_type.
namespace RsReferenceType {
inline const QString purchase = QStringLiteral("purchase");
inline const QString purchaseVoid = QStringLiteral("purchase_void");
inline const QString adjustment = QStringLiteral("adjustment");
inline const QString transfer = QStringLiteral("transfer");
inline const QString waste = QStringLiteral("waste");
inline const QString count = QStringLiteral("count");
inline const QString sale = QStringLiteral("sale");
inline const QString saleReturn = QStringLiteral("sale_return");
} // namespace RsReferenceType

} // namespace norvelle
