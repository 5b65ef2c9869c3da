/*
 * Reads and writes the stock's costing method and stock policy as strings in the preferences
 * store. Without a store, or when a key holds nothing, each read returns its default.
 */
#include "services/stock/stock_settings.h"

namespace norvelle {

namespace {
const QString kCostingMethodKey = QStringLiteral("rs_costing_method");
const QString kStockPolicyKey = QStringLiteral("rs_stock_policy");
} // namespace

QString StockSettings::costingMethod() const
{
    return read(kCostingMethodKey, weightedAverage);
}

void StockSettings::setCostingMethod(const QString& method)
{
    write(kCostingMethodKey, method);
}

QString StockSettings::stockPolicy() const
{
    return read(kStockPolicyKey, policyWarn);
}

void StockSettings::setStockPolicy(const QString& policy)
{
    write(kStockPolicyKey, policy);
}

QString StockSettings::read(const QString& key, const QString& fallback) const
{
    if (!m_preferences)
        return fallback;
    try {
        // A PreferenceTypeError from the store reads as the default too, just as an absent key
        // does.
        return m_preferences->getString(key).value_or(fallback);
    } catch (const PreferenceTypeError&) {
        return fallback;
    }
}

void StockSettings::write(const QString& key, const QString& value)
{
    if (m_preferences)
        m_preferences->setString(key, value);
}

} // namespace norvelle
