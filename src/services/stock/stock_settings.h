#pragma once

#include "platform/preferences_store.h"

#include <QString>

#include <memory>

namespace norvelle {

// The restaurant stock's two settings in the preferences store: how stock is
// costed ("rs_costing_method") and what a sale does when the cart needs more
// than the stock holds ("rs_stock_policy"). Without a store both read their
// defaults and writes do nothing; a stored value of another type counts as
// none. A failed write throws PreferencesError.
class StockSettings {
public:
    static inline const QString weightedAverage = QStringLiteral("WEIGHTED_AVERAGE");
    static inline const QString fifo = QStringLiteral("FIFO");
    static inline const QString policyBlock = QStringLiteral("BLOCK");
    static inline const QString policyWarn = QStringLiteral("WARN");
    static inline const QString policyAllow = QStringLiteral("ALLOW");

    explicit StockSettings(std::shared_ptr<PreferencesStore> preferences) : m_preferences(std::move(preferences)) {}

    // The stored text, "WEIGHTED_AVERAGE" when none; any text other than
    // "FIFO" costs by weighted average.
    QString costingMethod() const;
    void setCostingMethod(const QString& method);

    // The stored text, "WARN" when none.
    QString stockPolicy() const;
    void setStockPolicy(const QString& policy);

private:
    QString read(const QString& key, const QString& fallback) const;
    void write(const QString& key, const QString& value);

    std::shared_ptr<PreferencesStore> m_preferences;
};

} // namespace norvelle
