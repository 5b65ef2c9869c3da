#include "services/pos/currency_book.h"

#include "platform/preferences_store.h"
#include "util/canonical_json.h"

#include <algorithm>

namespace norvelle {

namespace {

const QString kBaseKey = QStringLiteral("base_currency");
const QString kOthersKey = QStringLiteral("currencies_json");
// Settings written before several currencies existed: one dollar rate and name.
const QString kLegacyRateKey = QStringLiteral("usd_exchange_rate");
const QString kLegacyNameKey = QStringLiteral("usd_currency_name");

constexpr double kDefaultDollarRate = 7000.0;

// A stored value of the wrong type reads as no value: stored settings never
// stop the book from being built.
template <typename Read>
auto readOrAbsent(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

AppCurrency readBase(const PreferencesStore& prefs)
{
    const auto text = readOrAbsent([&] { return prefs.getString(kBaseKey); });
    if (!text)
        return CurrencyBook::defaultBase();
    try {
        auto value = nlohmann::ordered_json::parse(text->toStdString());
        if (!value.is_object())
            return CurrencyBook::defaultBase();
        value["rate"] = 1.0; // the base is worth itself, whatever was stored
        return AppCurrency::fromJson(value).value_or(CurrencyBook::defaultBase());
    } catch (const std::exception&) {
        return CurrencyBook::defaultBase();
    }
}

// The configured list; one element of the wrong shape spoils the whole list,
// since its neighbours' order and meaning can no longer be trusted.
std::vector<AppCurrency> readConfiguredOthers(const PreferencesStore& prefs)
{
    const auto text = readOrAbsent([&] { return prefs.getString(kOthersKey); });
    if (!text)
        return {};
    try {
        const auto value = nlohmann::ordered_json::parse(text->toStdString());
        if (!value.is_array())
            return {};
        std::vector<AppCurrency> out;
        for (const auto& element : value)
            if (auto currency = AppCurrency::fromJson(element))
                out.push_back(std::move(*currency));
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<AppCurrency> readLegacyOthers(const PreferencesStore& prefs)
{
    const auto rate = readOrAbsent([&] { return prefs.getDouble(kLegacyRateKey); });
    const auto name = readOrAbsent([&] { return prefs.getString(kLegacyNameKey); });
    if (!rate && !name)
        return {CurrencyBook::defaultOther()};
    AppCurrency dollar = CurrencyBook::defaultOther();
    if (name && !name->trimmed().isEmpty())
        dollar.name = name->trimmed();
    if (rate && std::isfinite(*rate) && *rate > 0.0)
        dollar.rate = *rate;
    return {dollar};
}

} // namespace

AppCurrency CurrencyBook::defaultBase()
{
    return {QStringLiteral("SDG"), QStringLiteral("جنيه سوداني"), QStringLiteral("ج"), 1.0};
}

AppCurrency CurrencyBook::defaultOther()
{
    return {QStringLiteral("USD"), QStringLiteral("دولار أمريكي"), QStringLiteral("د"), kDefaultDollarRate};
}

CurrencyBook::CurrencyBook(AppCurrency base, std::vector<AppCurrency> others) : m_base(std::move(base))
{
    for (AppCurrency& currency : others) {
        const auto sameCode = [&](const AppCurrency& kept) { return kept.code == currency.code; };
        if (currency.code == m_base.code || std::any_of(m_others.begin(), m_others.end(), sameCode))
            continue;
        m_others.push_back(std::move(currency));
    }
}

CurrencyBook CurrencyBook::fromPrefs(const PreferencesStore& prefs)
{
    AppCurrency base = readBase(prefs);
    // Once the list exists the older dollar keys are history, even when the
    // list is empty or unreadable.
    if (prefs.containsKey(kOthersKey))
        return CurrencyBook(std::move(base), readConfiguredOthers(prefs));
    return CurrencyBook(std::move(base), readLegacyOthers(prefs));
}

void CurrencyBook::save(PreferencesStore& prefs) const
{
    const nlohmann::ordered_json base = {
        {"code", m_base.code.toStdString()}, {"name", m_base.name.toStdString()}, {"symbol", m_base.symbol.toStdString()}};
    nlohmann::ordered_json others = nlohmann::ordered_json::array();
    for (const AppCurrency& currency : m_others)
        others.push_back(currency.toJson());
    // Both texts are made before either is written, so a currency that JSON
    // cannot hold (a NaN rate) stops the save before anything changes.
    const QString baseText = QString::fromStdString(canonicalJson(base));
    const QString othersText = QString::fromStdString(canonicalJson(others));
    prefs.setString(kBaseKey, baseText);
    prefs.setString(kOthersKey, othersText);
}

std::vector<AppCurrency> CurrencyBook::all() const
{
    std::vector<AppCurrency> out{m_base};
    out.insert(out.end(), m_others.begin(), m_others.end());
    return out;
}

std::optional<AppCurrency> CurrencyBook::byCode(const QString& code) const
{
    if (m_base.code == code)
        return m_base;
    for (const AppCurrency& currency : m_others)
        if (currency.code == code)
            return currency;
    return std::nullopt;
}

QString CurrencyBook::symbolOf(const QString& code) const
{
    if (const auto currency = byCode(code))
        return currency->symbol;
    return currencySymbol(code);
}

double CurrencyBook::rateOf(const QString& code) const
{
    if (const auto currency = byCode(code))
        return currency->rate;
    throw std::invalid_argument((QStringLiteral("عملة غير معروفة: ") + code).toStdString());
}

QString currencySymbol(const QString& code)
{
    if (code == QLatin1String("SDG"))
        return QStringLiteral("ج");
    if (code == QLatin1String("USD"))
        return QStringLiteral("د");
    return code;
}

} // namespace norvelle
