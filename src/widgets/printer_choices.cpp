/*
 * Keeps the printer choices the settings edit before saving: fromPrefs reads the category map and
 * the customer receipt printer from the store, the setters change this in-memory copy, and save
 * writes both back. The category map is a vector of pairs in stored order, so entries keep their
 * order through a load and a save, and keys no line edits pass through unchanged. A stored value
 * of the wrong type reads as no choice instead of failing the load.
 */
#include "widgets/printer_choices.h"

#include "platform/preferences_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace norvelle {

namespace {

const QString kCategoryPrinters = QStringLiteral("category_printers");
const QString kCustomerReceipt = QStringLiteral("customer_receipt_printer");

// Only PreferenceTypeError is caught here; any other exception from the store goes on to the
// caller of fromPrefs.
std::optional<QString> readText(const PreferencesStore& preferences, const QString& key)
{
    try {
        return preferences.getString(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt; // not a printer name: as if none was chosen
    }
}

} // namespace

PrinterChoices PrinterChoices::fromPrefs(const PreferencesStore& preferences)
{
    PrinterChoices choices;
    choices.m_categories = decodeCategoryPrinters(readText(preferences, kCategoryPrinters));
    choices.m_customerReceipt = readText(preferences, kCustomerReceipt);
    return choices;
}

PrinterChoices::Entries PrinterChoices::decodeCategoryPrinters(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    // With no callback and exceptions turned off, parse returns a discarded value on malformed
    // text instead of throwing, so bad stored text yields no entries.
    const auto decoded = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
        return {};
    Entries entries;
    for (const auto& [key, value] : decoded.items()) {
        // Non-string values keep their JSON text: {"a":5} gives printer "5" and {"b":null} gives
        // "null".
        const std::string printer = value.is_string() ? value.get<std::string>() : value.dump();
        entries.emplace_back(QString::fromStdString(key), QString::fromStdString(printer));
    }
    return entries;
}

std::optional<QString> PrinterChoices::categoryPrinter(const QString& categoryId) const
{
    const auto it = std::find_if(m_categories.begin(), m_categories.end(),
                                 [&](const auto& entry) { return entry.first == categoryId; });
    if (it == m_categories.end())
        return std::nullopt;
    return it->second;
}

// Clearing an absent category does nothing; a new category goes to the end, so existing entries
// keep their places and the saved order.
void PrinterChoices::setCategoryPrinter(const QString& categoryId, const std::optional<QString>& printer)
{
    const auto it = std::find_if(m_categories.begin(), m_categories.end(),
                                 [&](const auto& entry) { return entry.first == categoryId; });
    if (!printer) {
        if (it != m_categories.end())
            m_categories.erase(it);
    } else if (it != m_categories.end()) {
        it->second = *printer;
    } else {
        m_categories.emplace_back(categoryId, *printer);
    }
}

QString PrinterChoices::categoryPrintersJson() const
{
    // Starts from an explicit empty object, so having no entries still writes "{}" rather than
    // "null".
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [category, printer] : m_categories)
        object[category.toStdString()] = printer.toStdString();
    return QString::fromStdString(object.dump());
}

void PrinterChoices::save(PreferencesStore& preferences) const
{
    preferences.setString(kCategoryPrinters, categoryPrintersJson());
    if (m_customerReceipt)
        preferences.setString(kCustomerReceipt, *m_customerReceipt);
    else
        preferences.remove(kCustomerReceipt);
}

} // namespace norvelle
