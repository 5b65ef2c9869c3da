/*
 * Tests CurrencyBook, a base currency plus other currencies with rates against it. It covers how
 * fromPrefs rebuilds the book from preference keys, lookups and conversions, and how save writes
 * the book back. Each case writes preferences through Store callbacks into a fresh in-memory
 * store, reads a book, and compares it with an expected one. base_currency and currencies_json
 * come first. The older usd_exchange_rate and usd_currency_name keys matter only when
 * currencies_json is absent. A malformed list leaves the base alone, and a malformed base gives
 * the default base.
 */
#include "platform/preferences_store.h"
#include "services/pos/currency_book.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace norvelle;

namespace norvelle {
// Printers so gtest failure messages show currencies and books as readable text.
void PrintTo(const AppCurrency& c, std::ostream* out)
{
    *out << c.code.toStdString() << " " << c.name.toStdString() << " " << c.symbol.toStdString() << " @" << c.rate;
}
void PrintTo(const CurrencyBook& b, std::ostream* out)
{
    for (const AppCurrency& c : b.all()) {
        PrintTo(c, out);
        *out << "; ";
    }
}
} // namespace norvelle

namespace {

// Expectations are built from the defaults themselves, so they follow whatever the defaults are.
const AppCurrency kSdg = CurrencyBook::defaultBase();
const AppCurrency kUsd = CurrencyBook::defaultOther();
AppCurrency currency(const char* code, const QString& name, const QString& symbol, double rate)
{
    return {QString::fromLatin1(code), name, symbol, rate};
}
const AppCurrency kEur = currency("EUR", u"يورو"_qs, u"€"_qs, 2500);

using Store = std::function<void(PreferencesStore&)>;
// Return deferred writes, capturing key and value by copy, so a case can list them before any
// store exists.
Store text(const char* key, const QString& value)
{
    return [=](PreferencesStore& p) { p.setString(QString::fromLatin1(key), value); };
}
Store real(const char* key, double value)
{
    return [=](PreferencesStore& p) { p.setDouble(QString::fromLatin1(key), value); };
}

} // namespace

TEST(CurrencyBook, ReadsWhatIsStoredAndFallsBackOnWhatIsNot)
{
    const QString eurJson = uR"({"code":"EUR","name":"يورو","symbol":"€","rate":2500})"_qs;
    const struct {
        const char* name;
        std::vector<Store> stored;
        CurrencyBook expected;
    } cases[] = {
        {"nothing stored", {}, CurrencyBook(kSdg, {kUsd})},
        {"an empty list leaves the older keys unread",
         {text("currencies_json", u"[]"_qs), real("usd_exchange_rate", 5000)}, CurrencyBook(kSdg)},
        {"code trimmed and upper-cased, name and symbol fall back to it",
         {text("currencies_json", uR"([{"code":" usd ","rate":3000}])"_qs)},
         CurrencyBook(kSdg, {currency("USD", u"USD"_qs, u"USD"_qs, 3000)})},
        {"rates of 0, below 0, missing or null are skipped",
         {text("currencies_json", uR"([{"code":"A","rate":0},{"code":"B","rate":-2},{"code":"C"},{"code":"D","rate":null},)"
                                  uR"({"code":"","rate":5},7,)"_qs + eurJson + u"]"_qs)},
         CurrencyBook(kSdg, {kEur})},
        {"a numeric code spoils the whole list",
         {text("currencies_json", u"["_qs + eurJson + uR"(,{"code":12,"rate":3}])"_qs)}, CurrencyBook(kSdg)},
        {"a rate written as text spoils the whole list",
         {text("currencies_json", u"["_qs + eurJson + uR"(,{"code":"X","rate":"3"}])"_qs)}, CurrencyBook(kSdg)},
        {"a list that is no JSON", {text("currencies_json", u"[{"_qs)}, CurrencyBook(kSdg)},
        {"a list that is an object", {text("currencies_json", eurJson)}, CurrencyBook(kSdg)},
        {"a list stored as a number", {real("currencies_json", 3)}, CurrencyBook(kSdg)},
        {"the base's code and repeated codes are dropped",
         {text("currencies_json",
               uR"([{"code":"SDG","rate":2},)"_qs + eurJson + uR"(,{"code":"EUR","name":"ثاني","rate":9}])"_qs)},
         CurrencyBook(kSdg, {kEur})},
        {"a stored base's rate is always 1",
         {text("base_currency", uR"({"code":"eur","name":"يورو","symbol":"€","rate":50})"_qs), text("currencies_json", u"[]"_qs)},
         CurrencyBook(currency("EUR", u"يورو"_qs, u"€"_qs, 1))},
        {"a base with an empty code", {text("base_currency", uR"({"code":" ","name":"x"})"_qs), text("currencies_json", u"[]"_qs)},
         CurrencyBook(kSdg)},
        {"a base that is no JSON", {text("base_currency", u"SDG"_qs), text("currencies_json", u"[]"_qs)}, CurrencyBook(kSdg)},
        {"a base with a numeric name", {text("base_currency", uR"({"code":"EUR","name":5})"_qs), text("currencies_json", u"[]"_qs)},
         CurrencyBook(kSdg)},
        {"older settings: only a rate of 0", {real("usd_exchange_rate", 0)}, CurrencyBook(kSdg, {kUsd})},
        {"older settings: a blank name and a rate",
         {real("usd_exchange_rate", 6500), text("usd_currency_name", u"  "_qs)},
         CurrencyBook(kSdg, {currency("USD", u"دولار أمريكي"_qs, u"د"_qs, 6500)})},
        {"older settings: a name only", {text("usd_currency_name", u" دولار "_qs)},
         CurrencyBook(kSdg, {currency("USD", u"دولار"_qs, u"د"_qs, 7000)})},
    };
    for (const auto& c : cases) {
        // A fresh store per case, so no case sees another's keys.
        auto prefs = PreferencesStore::inMemory();
        for (const Store& set : c.stored)
            set(*prefs);
        EXPECT_EQ(CurrencyBook::fromPrefs(*prefs), c.expected) << c.name;
    }
}

TEST(CurrencyBook, LooksUpCodesAndSymbols)
{
    const CurrencyBook book(currency("SDG", u"جنيه"_qs, u"ج.س"_qs, 1), {kEur});
    EXPECT_EQ(book.byCode(u"EUR"_qs), kEur);
    EXPECT_EQ(book.byCode(u"eur"_qs), std::nullopt); // codes match exactly
    // all() lists the base first, then the others in stored order.
    EXPECT_EQ(book.all(), (std::vector<AppCurrency>{book.base(), kEur}));

    const struct {
        QString code;
        QString bookSymbol;
        QString fixedSymbol;
    } symbols[] = {
        {u"SDG"_qs, u"ج.س"_qs, u"ج"_qs}, // an edited base symbol does not reach the fixed table
        {u"EUR"_qs, u"€"_qs, u"EUR"_qs},
        {u"USD"_qs, u"د"_qs, u"د"_qs}, // not in the book: its fixed symbol
        {u"GBP"_qs, u"GBP"_qs, u"GBP"_qs},
    };
    // symbolOf prefers the book's symbol, then the fixed table, then the code itself.
    // currencySymbol knows only the fixed table, falling back to the code.
    for (const auto& s : symbols) {
        EXPECT_EQ(book.symbolOf(s.code), s.bookSymbol) << s.code.toStdString();
        EXPECT_EQ(currencySymbol(s.code), s.fixedSymbol) << s.code.toStdString();
    }

    EXPECT_EQ(book.rateOf(u"EUR"_qs), 2500);
    // With a rate of 2500, 5000 in the base is 2 EUR, and 2 EUR is 5000 back.
    EXPECT_EQ(book.fromBase(5000, u"EUR"_qs), 2);
    EXPECT_EQ(book.toBase(2, u"EUR"_qs), 5000);
    try {
        book.rateOf(u"USD"_qs);
        ADD_FAILURE() << "an unknown code has no rate";
    } catch (const std::invalid_argument& e) {
        // The message names the unknown code.
        EXPECT_EQ(QString::fromUtf8(e.what()), u"عملة غير معروفة: USD");
    }
}

TEST(CurrencyBook, SavesWhatItReadsBack)
{
    auto prefs = PreferencesStore::inMemory();
    prefs->setDouble(u"usd_exchange_rate"_qs, 6000);
    const CurrencyBook book(kSdg, {kUsd, kEur});
    book.save(*prefs);

    // The base is written without a rate, since a stored base's rate is always read as 1. Rates in
    // the list are written as floating-point numbers, as in 7000.0.
    EXPECT_EQ(prefs->getString(u"base_currency"_qs), uR"({"code":"SDG","name":"جنيه سوداني","symbol":"ج"})"_qs);
    EXPECT_EQ(prefs->getString(u"currencies_json"_qs),
              uR"([{"code":"USD","name":"دولار أمريكي","symbol":"د","rate":7000.0},{"code":"EUR","name":"يورو","symbol":"€","rate":2500.0}])"_qs);
    EXPECT_EQ(prefs->getDouble(u"usd_exchange_rate"_qs), 6000); // older keys are left alone
    EXPECT_EQ(CurrencyBook::fromPrefs(*prefs), book);

    // A rate JSON cannot hold stops the save before anything changes.
    const CurrencyBook broken(kSdg, {currency("EUR", u"يورو"_qs, u"€"_qs, std::numeric_limits<double>::quiet_NaN())});
    EXPECT_THROW(broken.save(*prefs), std::invalid_argument);
    // The failed save left the earlier stored book readable as before.
    EXPECT_EQ(CurrencyBook::fromPrefs(*prefs), book);
}

TEST(AppCurrency, FromJsonNeedsAnObjectWithACodeAndARate)
{
    // A list or a string is not a currency and yields nullopt, but an object whose rate has the
    // wrong type throws.
    EXPECT_EQ(AppCurrency::fromJson(nlohmann::ordered_json::array()), std::nullopt);
    EXPECT_EQ(AppCurrency::fromJson("EUR"), std::nullopt);
    EXPECT_THROW(AppCurrency::fromJson(nlohmann::ordered_json::parse(R"({"code":"EUR","rate":true})")), std::invalid_argument);
    EXPECT_EQ(kEur.toJson().dump(), R"({"code":"EUR","name":"يورو","symbol":"€","rate":2500.0})");
}
