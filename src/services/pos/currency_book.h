#pragma once

#include "models/app_currency.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

class PreferencesStore;

// The configured currencies: one base currency, in which prices are kept and
// reports compare, and the other sale currencies with their rates. Read from
// the preferences wherever it is needed; written back only by the settings.
class CurrencyBook {
public:
    static AppCurrency defaultBase();  // SDG "جنيه سوداني" "ج" at 1
    static AppCurrency defaultOther(); // USD "دولار أمريكي" "د" at 7000

    // Drops the others that repeat the base's code, and of others sharing a
    // code keeps the first, in the order given.
    explicit CurrencyBook(AppCurrency base, std::vector<AppCurrency> others = {});

    // The stored book. Malformed stored values fall back (the default base;
    // the base alone without others) instead of failing.
    static CurrencyBook fromPrefs(const PreferencesStore& prefs);
    // Writes "base_currency", then "currencies_json"; throws PreferencesError
    // when the store cannot write. The older dollar keys are left alone.
    void save(PreferencesStore& prefs) const;

    const AppCurrency& base() const { return m_base; }
    const std::vector<AppCurrency>& others() const { return m_others; }
    // The base first, then the others in order.
    std::vector<AppCurrency> all() const;
    // Exact, case-sensitive match on the code.
    std::optional<AppCurrency> byCode(const QString& code) const;
    // The book's symbol for the code; for a code not in the book its fixed
    // symbol, else the code itself.
    QString symbolOf(const QString& code) const;
    // Base units per one unit of the currency. Throws std::invalid_argument
    // ("عملة غير معروفة: " + code) for a code not in the book.
    double rateOf(const QString& code) const;

    // An amount in the base currency expressed in the currency, and back.
    double fromBase(double baseAmount, const QString& code) const { return baseAmount / rateOf(code); }
    double toBase(double amount, const QString& code) const { return amount * rateOf(code); }

    bool operator==(const CurrencyBook&) const = default;

private:
    AppCurrency m_base;
    std::vector<AppCurrency> m_others;
};

// The fixed symbol of a well-known code ("SDG" → "ج", "USD" → "د"), else the
// code itself. It does not consult any book, so edited symbols do not reach
// the places that use it.
QString currencySymbol(const QString& code);

} // namespace norvelle
