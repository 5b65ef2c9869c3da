#pragma once

#include "database/record/column.h"
#include "services/stock/rs_argument_error.h"

#include <QDateTime>
#include <QString>

namespace norvelle {

// The refusal of a period whose start or end is not a date.
inline const QString kRsInvalidPeriodText = QStringLiteral("الفترة غير صالحة");

// A period of the stock figures: both ends included. Dates are compared as
// the database keeps them, in whole seconds, so an end at 23:59:59.999
// stops at 23:59:59 and a row at the next midnight stays outside.
struct RsPeriod {
    QDateTime start;
    QDateTime end;

    // Throws RsArgumentError when either end is not a valid date.
    static RsPeriod checked(QDateTime start, QDateTime end)
    {
        if (!start.isValid() || !end.isValid())
            throw RsArgumentError(kRsInvalidPeriodText);
        return {std::move(start), std::move(end)};
    }

    db::Expr selects(const db::Column<QDateTime>& column) const { return column.isBetween(start, end); }
};

} // namespace norvelle
