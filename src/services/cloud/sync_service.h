#pragma once

#include "database/app_database.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"
#include "platform/secret_store.h"
#include "services/cloud/beneficiary_api.h"

#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace norvelle {

// The counts of one push run.
struct SyncRunResult {
    // Entries the server accepted or already had.
    int syncedCount = 0;
    // Entries the server rejected.
    int failedCount = 0;
    // Entries not sent for want of a sync token, or sent in a request the
    // server refused with an error status.
    int skippedCount = 0;

    bool operator==(const SyncRunResult&) const = default;
};

// Pushes the "sale_event" entries of the sync queue to the cloud server in the
// background: grouped by tenant, sent with the tenant's sync token in requests
// of at most kChunkSize events, at most kBatchLimit entries a run. Each entry
// ends "synced", "failed" (unreadable payload, no tenant, rejected, or its
// tenth unanswered try) or stays "pending" with one more retry.
//
// Runs never overlap: a tick that comes while a run is busy is dropped.
//
// The service is shared: each run keeps it, and what it uses, alive until the
// run ends, even when the provider graph has released it meanwhile.
class SyncService : public std::enable_shared_from_this<SyncService> {
public:
    using OnlineCheck = std::function<bool()>;

    static constexpr int kBatchLimit = 500;
    static constexpr int kChunkSize = 100;
    static constexpr int kMaxRetries = 10;

    // preferences may be null: then no run sends anything.
    SyncService(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                std::shared_ptr<SecretStore> secrets, std::shared_ptr<QNetworkAccessManager> network,
                OnlineCheck isOnline, std::shared_ptr<const Clock> clock,
                std::chrono::milliseconds interval = std::chrono::seconds(60), ApiTimeouts timeouts = {});

    // (Re)starts the periodic run; the first one comes one interval later.
    void startBackgroundSync();
    void stopBackgroundSync();
    bool isBackgroundSyncRunning() const { return m_timer.isActive(); }

    // One guarded run: dropped while another runs, skipped while offline.
    // Nothing escapes it: errors are logged as "Sync error: ...".
    QCoro::Task<void> syncIfOnline();
    bool isBusy() const { return m_busy; }

    QCoro::Task<SyncRunResult> pushPendingEvents();
    QCoro::Task<void> pullUpdates();

private:
    struct Entry {
        SyncQueueData row;
        nlohmann::ordered_json payload;
    };

    QCoro::Task<QString> beneficiaryOf(nlohmann::ordered_json payload);
    QCoro::Task<void> markSynced(QString entryId, QString eventId);
    QCoro::Task<void> markFailed(QString entryId);
    QCoro::Task<void> bumpRetry(SyncQueueData entry);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<QNetworkAccessManager> m_network;
    OnlineCheck m_isOnline;
    std::shared_ptr<const Clock> m_clock;
    ApiTimeouts m_timeouts;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace norvelle
