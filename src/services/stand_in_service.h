#pragma once

#include <QString>
#include <optional>

namespace norvelle {

// What a service is until its subsystem lands: it only remembers the tenant it
// was built for, so the provider graph can build, rebuild and release it like
// the real one. It offers no operation, so nothing can pretend to work.
template <typename Tag>
class StandInService {
public:
    explicit StandInService(std::optional<QString> tenantId = std::nullopt) : m_tenantId(std::move(tenantId)) {}
    const std::optional<QString>& tenantId() const { return m_tenantId; }

private:
    std::optional<QString> m_tenantId;
};

} // namespace norvelle
