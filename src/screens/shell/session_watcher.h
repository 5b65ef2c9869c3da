#pragma once

#include "database/tables.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

namespace norvelle {

class AppRouter;
class ProviderGraph;

// Sits around every page for the whole run and, on a main cashier, re-checks
// the signed-in employee: at start, every 300 s, when the network comes back
// and when the tenant's row changes. An account that is gone or switched off
// is signed out and sent to "/login" with its message.
//
// At most one run is in flight and at most one waits behind it. A run ends by
// reading the tenant row as its own work left it; a change that arrived
// during the run and is not in that row, or a change of tenant the run did
// not make itself (a sign-in or sign-out meanwhile), queues the one run
// behind it. The run's own changes start nothing, so a server that reports a
// change every time cannot make it loop.
class SessionWatcher : public QWidget {
    Q_OBJECT
public:
    SessionWatcher(ProviderGraph& providers, AppRouter& router, QWidget* content, QWidget* parent = nullptr,
                   std::chrono::milliseconds interval = std::chrono::seconds(300));

    // Starts a run now (or queues one behind the running one).
    void trigger();
    int completedRuns() const { return m_completedRuns; }
    bool isRunning() const { return m_running; }

private:
    using TenantRow = std::optional<LocalBeneficiary>;

    QCoro::Task<void> runLoop();
    QCoro::Task<void> run();
    // Gives the tenant id this run's own work leaves current.
    QCoro::Task<std::optional<QString>> revalidate();
    // Takes the row the run ended with as known, and queues a run for what
    // the run did not cause.
    void settle(const std::optional<QString>& ownTenant, const std::optional<QString>& tenant, const TenantRow& row);
    void followTenantRow();
    void onTenantRowDelivered();

    ProviderGraph& m_providers;
    AppRouter& m_router;
    QTimer m_timer;
    bool m_running = false;
    bool m_queued = false;
    int m_completedRuns = 0;
    QPointer<QObject> m_tenantRowList;
    std::optional<TenantRow> m_lastTenantRow; // unset until first seen
    std::vector<TenantRow> m_rowsDuringRun;   // changes delivered while a run was busy
};

} // namespace norvelle
