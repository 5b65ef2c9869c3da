#pragma once

#include <QString>

namespace norvelle::OrderLineText {

// What a sale line or a table's order line answers when its quantity or
// price is not a usable number.
inline const QString badQuantity = QStringLiteral("كمية الصنف غير صالحة");
inline const QString badPrice = QStringLiteral("سعر الصنف غير صالح");

} // namespace norvelle::OrderLineText
