#include "providers/tenant_preparation.h"

#include "providers/app_providers.h"
#include "util/fire_and_forget.h"

namespace norvelle {

QCoro::Task<void> prepareTenantData(ProviderGraph& providers)
{
    if (providers.isClientDevice.read())
        co_return;
    // Hold the services: a sign-in meanwhile may rebuild the graph's cells,
    // and the graph itself may be gone once the awaits resume.
    std::shared_ptr<VendorRegistryService> registry = providers.vendorRegistryService.read();
    std::shared_ptr<TenantBootstrapService> bootstrap = providers.tenantBootstrapService.read();
    std::shared_ptr<RestaurantService> restaurant = providers.restaurantService.read();
    co_await registry->deactivateOrphanTenantUsers();
    co_await bootstrap->ensureLocalBeneficiary();
    // The running stock figures are summed ahead of the first sale's stock
    // check, without anybody waiting.
    fireAndForget(restaurant->warmUp(), QStringLiteral("Stock figures warm-up error"));
}

} // namespace norvelle
