#pragma once

#include "database/tables.h"
#include "documents/item_names.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace norvelle {

class PreferencesStore;
class PrinterService;

// The key of the items whose product has no category or is unknown.
inline const QString uncategorizedKey = QStringLiteral("uncategorized");

// "category_printers": category id (or "uncategorized") to printer name.
// Anything unreadable (no value, not JSON, not an object) gives no entries;
// a value that is not text is taken in its JSON form.
QHash<QString, QString> readCategoryPrinters(const PreferencesStore& preferences);

// The items of one category, in sale order.
struct CategoryGroup {
    QString key; // the category id, or uncategorizedKey
    std::vector<LocalSaleItem> items;
};

// The items grouped by their product's category, groups in the order of
// their first item.
std::vector<CategoryGroup> groupByCategory(const std::vector<LocalSaleItem>& items, const ProductsById& products);

// Everything the prints of one recorded sale need, gathered before the
// first print so that they go out even when the screen is gone by then.
struct SalePrintout {
    LocalSaleEvent event;
    std::vector<LocalSaleItem> items;
    ProductsById products;
    QString companyName;
    std::optional<QByteArray> logo;
    QHash<QString, QString> categoryPrinters;
    std::optional<QString> customerPrinter;
    bool customerCopy = true;
};

// One invoice per category group to the printer named for it (none: the
// printer service's own choice), then, when asked for, the whole invoice to
// the customer's printer; one after another. A print that answers false is
// the printer service's to report. A print that raises does not stop the
// others; the text of the first such error is given back.
QCoro::Task<std::optional<QString>> printSale(std::shared_ptr<PrinterService> printer, SalePrintout printout);

} // namespace norvelle
