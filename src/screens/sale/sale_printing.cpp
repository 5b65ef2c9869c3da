/*
 * Turns a recorded sale into printer jobs. readCategoryPrinters reads the category-to-printer map,
 * and groupByCategory splits the sale items by their product's category. printSale sends one
 * invoice per group to its mapped printer, then the whole sale to the customer printer if a copy
 * was asked for. Each print is awaited before the next, and printOne keeps only the first error.
 */
#include "screens/sale/sale_printing.h"

#include "platform/preferences_store.h"
#include "services/pos/printer_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace norvelle {

QHash<QString, QString> readCategoryPrinters(const PreferencesStore& preferences)
{
    QHash<QString, QString> printers;
    std::optional<QString> stored;
    try {
        stored = preferences.getString(QStringLiteral("category_printers"));
    } catch (const PreferenceTypeError&) {
        return printers;
    }
    if (!stored || stored->isEmpty())
        return printers;
    // Passing false makes parse return a discarded value instead of throwing, and that value fails
    // is_object below.
    const nlohmann::json value = nlohmann::json::parse(stored->toStdString(), nullptr, false);
    if (!value.is_object())
        return printers; // also what an unparsable text gives
    for (const auto& [key, name] : value.items()) {
        // Example: {"c1":"Kitchen","c2":3} maps c2 to "3", the dump of the number.
        const std::string text = name.is_string() ? name.get<std::string>() : name.dump();
        printers.insert(QString::fromStdString(key), QString::fromStdString(text));
    }
    return printers;
}

std::vector<CategoryGroup> groupByCategory(const std::vector<LocalSaleItem>& items, const ProductsById& products)
{
    std::vector<CategoryGroup> groups;
    for (const LocalSaleItem& item : items) {
        const auto product = products.constFind(item.productId);
        const QString key = product != products.cend() && product->categoryId ? *product->categoryId
                                                                              : uncategorizedKey;
        // A linear search keeps groups in first-seen order; items of categories A, B, A give group
        // A with two items, then group B.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const CategoryGroup& g) { return g.key == key; });
        if (group == groups.end())
            group = groups.insert(groups.end(), CategoryGroup{key, {}});
        group->items.push_back(item);
    }
    return groups;
}

namespace {

// Prints one invoice; keeps the first error raised.
QCoro::Task<void> printOne(PrinterService& printer, InvoicePrintout invoice, std::optional<QString> printerName,
                           std::optional<QString>& firstError)
{
    try {
        co_await printer.printInvoice(std::move(invoice), std::move(printerName));
    } catch (const std::exception& e) {
        if (!firstError)
            firstError = QString::fromUtf8(e.what());
    }
}

} // namespace

QCoro::Task<std::optional<QString>> printSale(std::shared_ptr<PrinterService> printer, SalePrintout printout)
{
    // Every argument is bound to a local before it is awaited with (g++ 12
    // mishandles temporaries inside co_await expressions).
    std::optional<QString> firstError;
    std::vector<CategoryGroup> groups = groupByCategory(printout.items, printout.products);
    for (CategoryGroup& group : groups) {
        std::optional<QString> name;
        if (const auto found = printout.categoryPrinters.constFind(group.key); found != printout.categoryPrinters.cend())
            name = *found;
        // The group's items are moved out because groups is not read again; the customer copy
        // below still uses the untouched printout.items.
        InvoicePrintout invoice{printout.event, std::move(group.items), printout.products, printout.companyName,
                                printout.logo};
        // Awaiting here means one print finishes before the next starts, in group order.
        co_await printOne(*printer, std::move(invoice), std::move(name), firstError);
    }
    if (printout.customerCopy) {
        InvoicePrintout invoice{printout.event, printout.items, printout.products, printout.companyName,
                                printout.logo};
        co_await printOne(*printer, std::move(invoice), printout.customerPrinter, firstError);
    }
    co_return firstError;
}

} // namespace norvelle
