/*
 * Builds the current-stock table from stock rows: the headers, the test for a short material, the
 * short-only filter, the cells of one row and the total value line under the table. rsIsLowStock
 * is the one test used by both the filter and the warning sign, so every row left by the filter
 * carries the sign.
 */
#include "screens/restaurant/inventory/rs_stock_rows.h"

#include "screens/restaurant/common/rs_format.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/painted_icon.h"

#include <QLabel>

namespace norvelle {

const QStringList& rsStockHeaders()
{
    static const QStringList headers{QStringLiteral("المادة"),       QStringLiteral("المخزون"),
                                     QStringLiteral("الحد الأدنى"),  QStringLiteral("تكلفة الوحدة"),
                                     QStringLiteral("القيمة"),       QString()};
    return headers;
}

bool rsIsLowStock(const RsStockRow& row)
{
    // Either limit is enough, and equality counts. With a reorder level of 500 and a minimum of
    // 200, a quantity of 400 is short, and so is exactly 500.
    return row.quantity <= row.material.reorderLevel || row.quantity <= row.material.minimumStock;
}

std::vector<RsStockRow> rsStockRowsShown(const std::vector<RsStockRow>& rows, bool lowOnly)
{
    // Without the filter, the caller gets a full copy of the rows.
    if (!lowOnly)
        return rows;
    std::vector<RsStockRow> shown;
    for (const RsStockRow& row : rows) {
        if (rsIsLowStock(row))
            shown.push_back(row);
    }
    return shown;
}

std::vector<RsCell> rsStockCells(const RsStockRow& row)
{
    const LocalRsMaterial& material = row.material;
    std::vector<RsCell> cells;
    cells.emplace_back(material.name);
    cells.emplace_back(rsQuantity(material.baseUnit, row.quantity),
                       row.quantity < 0 ? TextTone::Error : TextTone::Normal);
    cells.emplace_back(rsQuantity(material.baseUnit, material.minimumStock));
    if (row.unitCost)
        cells.emplace_back(QString::number(*row.unitCost, 'f', 4));
    else
        cells.emplace_back(QStringLiteral("غير معروفة"), TextTone::Warning);
    cells.emplace_back(rsMoney(row.value));
    if (rsIsLowStock(row)) {
        auto* sign = new QLabel;
        sign->setPixmap(paintedIcon(IconGlyph::Warning, QColor::fromRgba(AppColors::warning)).pixmap(18, 18));
        sign->setAlignment(Qt::AlignCenter);
        sign->setToolTip(QStringLiteral("مخزون ناقص"));
        sign->setAccessibleName(sign->toolTip());
        cells.emplace_back(sign);
    } else {
        // The blank cell keeps every row at six cells, one under each header.
        cells.emplace_back(QString());
    }
    return cells;
}

QString rsStockValueLine(const std::vector<RsStockRow>& shown, const QString& costingMethod)
{
    double total = 0.0;
    for (const RsStockRow& row : shown)
        total += row.value.value_or(0.0);
    // Any costing method other than FIFO is labelled as the weighted average.
    const QString method = costingMethod == RestaurantService::costingFifo ? QStringLiteral("FIFO")
                                                                           : QStringLiteral("متوسط مرجّح");
    return QStringLiteral("قيمة المخزون (") + method + QStringLiteral("): ") + rsLeftToRight(rsMoney(total));
}

} // namespace norvelle
