#pragma once

// Stand-in until the dining tables land: holds the collaborators the real
// table service will be built with, and does nothing.

#include "database/app_database.h"

#include <memory>
#include <optional>

namespace norvelle {

class LanLinkClient;
class SaleService;

class TableService {
public:
    TableService(std::shared_ptr<AppDatabase> database, std::shared_ptr<SaleService> sales,
                 std::optional<QString> tenantId, std::shared_ptr<LanLinkClient> lanClient)
        : m_database(std::move(database)), m_sales(std::move(sales)), m_tenantId(std::move(tenantId)), m_lanClient(std::move(lanClient))
    {
    }

    const std::optional<QString>& tenantId() const { return m_tenantId; }

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<SaleService> m_sales;
    std::optional<QString> m_tenantId;
    std::shared_ptr<LanLinkClient> m_lanClient;
};

} // namespace norvelle
