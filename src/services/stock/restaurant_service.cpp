#include "services/stock/restaurant_service.h"

namespace norvelle {

RestaurantService::RestaurantService(std::shared_ptr<AppDatabase> db, std::shared_ptr<PreferencesStore> preferences,
                                     std::optional<QString> tenantId, UuidGenerator newId)
    : m_db(std::move(db)),
      m_preferences(std::move(preferences)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_newId(newId ? std::move(newId) : UuidGenerator(newUuid))
{
}

RestaurantService::~RestaurantService() = default;

QString RestaurantService::stockPolicy() const
{
    if (!m_preferences)
        return policyWarn;
    try {
        return m_preferences->getString(QStringLiteral("rs_stock_policy")).value_or(policyWarn);
    } catch (const PreferenceTypeError&) {
        return policyWarn;
    }
}

QCoro::Task<QStringList> RestaurantService::shortagesForCart(std::vector<CartStockLine> lines)
{
    const auto self = shared_from_this();
    Q_UNUSED(lines);
    // No recipe can exist yet, so no line needs any material.
    co_return QStringList{};
}

} // namespace norvelle
