#include "screens/shell/session_watcher.h"

#include "ui/app_router.h"
#include "providers/app_providers.h"
#include "providers/tenant_preparation.h"
#include "util/fire_and_forget.h"

#include <QVBoxLayout>

#include <algorithm>

namespace norvelle {

namespace {

std::optional<LocalBeneficiary> firstRow(const LiveList<LocalBeneficiary>& list)
{
    const auto rows = rowsOf(list);
    return rows.empty() ? std::nullopt : std::optional<LocalBeneficiary>(rows.front());
}

} // namespace

SessionWatcher::SessionWatcher(ProviderGraph& providers, AppRouter& router, QWidget* content, QWidget* parent,
                               std::chrono::milliseconds interval)
    : QWidget(parent), m_providers(providers), m_router(router)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);

    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &SessionWatcher::trigger);
    m_timer.start();
    if (const auto& connectivity = providers.platform().connectivity) {
        connect(connectivity.get(), &ConnectivityMonitor::connectivityChanged, this, [this](bool online) {
            if (online)
                trigger();
        });
    }
    // The tenant row's list is rebuilt with the tenant id; follow each one.
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        if (cell == &m_providers.currentBeneficiary)
            QTimer::singleShot(0, this, &SessionWatcher::followTenantRow);
    });
    followTenantRow();
    trigger();
}

void SessionWatcher::trigger()
{
    if (m_running) {
        m_queued = true;
        return;
    }
    fireAndForget(runLoop(), QStringLiteral("Session watcher error"));
}

QCoro::Task<void> SessionWatcher::runLoop()
{
    QPointer<SessionWatcher> self(this);
    m_running = true;
    do {
        m_queued = false;
        m_rowsDuringRun.clear();
        try {
            co_await run();
        } catch (...) {
            // A failed run changes nothing more; the next trigger runs again.
        }
        if (!self)
            co_return;
        ++m_completedRuns;
    } while (m_queued);
    m_running = false;
}

QCoro::Task<void> SessionWatcher::run()
{
    if (m_providers.isClientDevice.read())
        co_return;
    QPointer<SessionWatcher> self(this);
    co_await prepareTenantData(m_providers);
    if (!self)
        co_return;
    const std::optional<QString> ownTenant = co_await revalidate();
    if (!self)
        co_return;
    // The row as this run's own work left it.
    const std::optional<QString> tenant = m_providers.currentTenantId.read();
    TenantRow row;
    if (tenant) {
        std::shared_ptr<AppDatabase> db = m_providers.database.read();
        auto& t = db->localBeneficiaries();
        const auto query = db::select(t).where(t.id.equals(*tenant));
        row = co_await db->getSingleOrNull(query);
    }
    if (self)
        settle(ownTenant, tenant, row);
}

QCoro::Task<std::optional<QString>> SessionWatcher::revalidate()
{
    const std::optional<QString> tenantBefore = m_providers.currentTenantId.read();
    std::shared_ptr<AuthService> auth = m_providers.authService.read();
    if (!auth->currentUser())
        co_return tenantBefore;
    const QString checked = auth->currentUser()->id;
    QPointer<SessionWatcher> self(this);
    const std::optional<QString> message = co_await auth->revalidateSession();
    if (!self)
        co_return tenantBefore;
    // Only the user this run checked is published or signed out: a sign-out,
    // another sign-in or a rebuilt service meanwhile has the last word.
    if (!auth->isSignedIn(checked) || m_providers.authService.read() != auth)
        co_return tenantBefore;
    if (!message) {
        m_providers.currentUser.set(auth->currentUser());
        co_return m_providers.currentTenantId.read();
    }
    co_await auth->logout();
    if (!self)
        co_return tenantBefore;
    auth->setLastError(message);
    m_providers.currentUser.set(std::nullopt);
    m_router.go(QStringLiteral("/login"));
    co_return m_providers.currentTenantId.read();
}

void SessionWatcher::settle(const std::optional<QString>& ownTenant, const std::optional<QString>& tenant,
                            const TenantRow& row)
{
    // A change the run took in is in the row it read last; anything else
    // came from elsewhere, or after the run had looked.
    const bool otherTenant = tenant != ownTenant;
    const bool otherChange = std::any_of(m_rowsDuringRun.cbegin(), m_rowsDuringRun.cend(),
                                         [&](const TenantRow& delivered) { return delivered != row; });
    m_lastTenantRow = row;
    if (otherTenant || otherChange)
        m_queued = true;
}

void SessionWatcher::followTenantRow()
{
    if (m_tenantRowList)
        disconnect(m_tenantRowList, nullptr, this, nullptr);
    const LiveList<LocalBeneficiary> list = m_providers.currentBeneficiary.read();
    m_tenantRowList = list.get();
    if (list)
        connect(list.get(), &db::LiveQueryBase::updated, this, &SessionWatcher::onTenantRowDelivered);
    else
        onTenantRowDelivered(); // no tenant: the row is "none"
}

void SessionWatcher::onTenantRowDelivered()
{
    const LiveList<LocalBeneficiary> list = m_providers.currentBeneficiary.read();
    const std::optional<LocalBeneficiary> row = firstRow(list);
    if (m_lastTenantRow && *m_lastTenantRow == row)
        return;
    const bool first = !m_lastTenantRow.has_value();
    m_lastTenantRow = row;
    if (first)
        return; // the run at start looks at it
    // While a run is busy, the run decides at its end whether this was its
    // own doing.
    if (m_running)
        m_rowsDuringRun.push_back(row);
    else
        trigger();
}

} // namespace norvelle
