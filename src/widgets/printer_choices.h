#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace norvelle {

class PreferencesStore;

// Which printer prints what, as the settings edit it before saving: one
// printer per category id ("category_printers", a JSON object from category
// id to printer name) and the customer's receipt printer
// ("customer_receipt_printer"). No printer means the system's default one.
// Entries the settings have no line for (a category that is gone, the
// "uncategorized" key of products without a category) are kept as they are.
class PrinterChoices {
public:
    using Entries = std::vector<std::pair<QString, QString>>; // in stored order

    static PrinterChoices fromPrefs(const PreferencesStore& preferences);
    // Stored text to entries: absent, empty, malformed or not an object gives
    // none; a value that is not text is taken in its JSON text form (5 → "5").
    static Entries decodeCategoryPrinters(const std::optional<QString>& text);

    const Entries& categoryPrinters() const { return m_categories; }
    std::optional<QString> categoryPrinter(const QString& categoryId) const;
    // No printer removes the category's entry.
    void setCategoryPrinter(const QString& categoryId, const std::optional<QString>& printer);

    const std::optional<QString>& customerReceiptPrinter() const { return m_customerReceipt; }
    void setCustomerReceiptPrinter(std::optional<QString> printer) { m_customerReceipt = std::move(printer); }

    // The compact JSON object text of the category printers.
    QString categoryPrintersJson() const;
    // Writes "category_printers", then sets or removes
    // "customer_receipt_printer". Throws PreferencesError when the store
    // cannot write.
    void save(PreferencesStore& preferences) const;

private:
    Entries m_categories;
    std::optional<QString> m_customerReceipt;
};

} // namespace norvelle
