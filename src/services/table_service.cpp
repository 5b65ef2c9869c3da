/*
 * Holds a TableService's collaborators and answers each table call with a fixed result. The
 * coroutines complete at once with a default-built value, an empty list, false, nothing, or a
 * failed close carrying a fixed message, and none of them reads or writes the database. Only
 * watchSessionItems queries, giving a live list of a session's lines. send forwards an action to
 * the LAN client when one is set.
 */
#include "services/table_service.h"

#include "services/lan_link_client.h"
#include "services/sale_service.h"

namespace norvelle {

// An empty tenant id is stored as no tenant. A missing id generator falls back to newUuid and a
// missing clock to a system clock, so later code can call both without checking for null.
TableService::TableService(std::shared_ptr<AppDatabase> database, std::shared_ptr<SaleService> sales,
                           std::optional<QString> tenantId, std::shared_ptr<LanLinkClient> lanClient,
                           UuidGenerator newId, std::shared_ptr<const Clock> clock)
    : m_database(std::move(database)),
      m_sales(std::move(sales)),
      m_tenantId(tenantId && !tenantId->isEmpty() ? std::move(tenantId) : std::nullopt),
      m_lanClient(std::move(lanClient)),
      m_newId(newId ? std::move(newId) : UuidGenerator(newUuid)),
      m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

QCoro::Task<LocalTable> TableService::addTable(QString)
{
    co_return LocalTable{};
}

QCoro::Task<bool> TableService::toggleReservation(QString)
{
    co_return false;
}

QCoro::Task<std::optional<LocalTableSession>> TableService::getOpenSessionForTable(QString)
{
    co_return std::nullopt;
}

QCoro::Task<LocalTableSession> TableService::openSession(QString, QString, QString, std::optional<QString>)
{
    co_return LocalTableSession{};
}

QCoro::Task<TableOrderResult> TableService::addOrderItem(QString, LocalProduct, double, QString,
                                                         std::optional<QString>)
{
    co_return TableOrderResult{};
}

QCoro::Task<void> TableService::updateOrderItemQuantity(QString, double)
{
    co_return;
}

QCoro::Task<void> TableService::cancelOrderItem(QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<std::vector<LocalTableOrderItem>> TableService::getAllSessionItems(QString)
{
    co_return std::vector<LocalTableOrderItem>{};
}

// Lines whose status is the literal text active, oldest first, as a live list.
SessionItemsList TableService::watchSessionItems(const QString& sessionId) const
{
    auto& items = m_database->localTableOrderItems();
    return db::watch(*m_database, db::select(items)
                                      .where(items.sessionId.equals(sessionId) &&
                                             items.status.equals(QStringLiteral("active")))
                                      .orderBy({items.addedAt.asc()}));
}

QCoro::Task<TableCloseResult> TableService::closeSession(QString, QString, double, std::optional<QString>,
                                                         std::optional<QString>, ProductsById, QString, QString,
                                                         double)
{
    // Every close is answered with this failure, whatever the session.
    co_return TableCloseResult::failed(QStringLiteral("الجلسة غير موجودة أو مغلقة بالفعل"));
}

QCoro::Task<void> TableService::applyRemoteAction(QString, nlohmann::ordered_json, ProductsById)
{
    co_return;
}

// Without a LAN client the action is dropped.
void TableService::send(const QString& action, nlohmann::ordered_json payload) const
{
    if (m_lanClient)
        m_lanClient->sendAction(action, std::move(payload));
}

} // namespace norvelle
