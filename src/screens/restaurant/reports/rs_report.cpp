/*
 * Holds the list of reports in the order they are offered, each key with its label, and answers
 * for any key which filters its run takes. Every answer comes from comparing the key with fixed
 * sets of RsReportKey strings, so a key outside those sets gets the fallbacks shown below rather
 * than an error.
 */
#include "screens/restaurant/reports/rs_report.h"

#include <algorithm>

namespace norvelle {

namespace {

// A linear search over a handful of keys; an empty list yields false.
bool rsReportIsOneOf(const QString& key, std::initializer_list<QString> keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

const std::vector<RsReportKind>& rsReportKinds()
{
    // Built once on first call as a function-local static and handed out by reference for the rest
    // of the program.
    static const std::vector<RsReportKind> kinds = {
        {RsReportKey::profit, QStringLiteral("ربحية المنتجات والربح الإجمالي")},
        {RsReportKey::theoretical, QStringLiteral("الاستهلاك النظري")},
        {RsReportKey::variance, QStringLiteral("الفعلي مقابل النظري (الانحراف)")},
        {RsReportKey::valuation, QStringLiteral("قيمة المخزون والنواقص")},
        {RsReportKey::movements, QStringLiteral("دفتر حركة المخزون")},
        {RsReportKey::purchases, QStringLiteral("سجل المشتريات")},
        {RsReportKey::waste, QStringLiteral("تقرير الهدر")},
        {RsReportKey::expenses, QStringLiteral("المصروفات وصافي الربح التشغيلي")},
        {RsReportKey::audit, QStringLiteral("سجل التدقيق")},
    };
    return kinds;
}

QString rsReportLabel(const QString& key)
{
    for (const RsReportKind& kind : rsReportKinds())
        if (kind.key == key)
            return kind.label;
    // An unknown key falls back to itself, so a caller always has some text to show.
    return key;
}

bool rsReportUsesPeriod(const QString& key)
{
    // Written as an exclusion, so every other key, unknown ones included, takes a period; for
    // example "expenses" gives true.
    return !rsReportIsOneOf(key, {RsReportKey::valuation, RsReportKey::audit});
}

bool rsReportUsesWarehouse(const QString& key)
{
    using namespace RsReportKey;
    // Profit, expenses and audit are the three keys left out.
    return rsReportIsOneOf(key, {theoretical, variance, valuation, movements, purchases, waste});
}

bool rsReportUsesMaterial(const QString& key)
{
    using namespace RsReportKey;
    // The warehouse set without purchases.
    return rsReportIsOneOf(key, {theoretical, variance, valuation, movements, waste});
}

bool rsReportUsesProduct(const QString& key)
{
    using namespace RsReportKey;
    return rsReportIsOneOf(key, {profit, theoretical, variance});
}

bool rsReportUsesLowOnly(const QString& key)
{
    return key == RsReportKey::valuation;
}

} // namespace norvelle
