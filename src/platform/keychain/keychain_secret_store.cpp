/*
 * Each read, write and removal runs one keychain job under the service name, waits for its
 * finished signal through a promise, then maps the job's error to the result. Secrets the keyring
 * refused are held in m_runOnly: read looks there first, a successful write or any removal drops
 * the key from it, and the first keyring failure per store is logged.
 */
#include "platform/keychain/keychain_secret_store.h"

#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <qcoro/qcorofuture.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace norvelle {

namespace {

// The deleter hands the job to deleteLater, so the object is freed on a later event-loop turn
// rather than when the pointer leaves scope.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job>
using JobPtr = std::unique_ptr<Job, DeleteLater>;

template <typename Job>
JobPtr<Job> makeJob(const QString& serviceName, const QString& key)
{
    JobPtr<Job> job(new Job(serviceName));
    // With auto-delete off, the job outlives its finished signal and its error can still be read
    // after the wait; JobPtr frees it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plain-text copy
    job->setKey(key);
    return job;
}

// Runs the job to its end. A job can finish inside start() (no backend at
// all), so the wait is connected before it starts.
QCoro::Task<void> finished(QKeychain::Job& job)
{
    // The promise is shared with the slot, so it lives as long as the connection does, independent
    // of this coroutine frame.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [promise] { promise->finish(); });
    job.start();
    co_await done;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString serviceName) : m_serviceName(std::move(serviceName)) {}

void KeychainSecretStore::reportUnreachable(const QString& reason)
{
    if (m_reported)
        return;
    m_reported = true;
    qWarning().noquote() << "The system keyring cannot be reached; sync tokens are kept in memory for this run only:"
                         << reason;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (const auto it = m_runOnly.constFind(key); it != m_runOnly.constEnd())
        co_return *it;
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_serviceName, key);
    auto running = finished(*job);
    co_await std::move(running);
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    // A missing entry is an ordinary miss and is not reported as unreachable.
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        reportUnreachable(job->errorString());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_serviceName, key);
    job->setTextData(value);
    auto running = finished(*job);
    co_await std::move(running);
    if (job->error() == QKeychain::NoError) {
        m_runOnly.remove(key);
        co_return true;
    }
    reportUnreachable(job->errorString());
    // The write still reports true: the value lives in memory for the run, and read finds it there
    // before asking the keyring.
    m_runOnly.insert(key, value);
    co_return true;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    // The run-only copy is dropped before the keyring is asked, so it is gone whatever the keyring
    // answers.
    m_runOnly.remove(key);
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_serviceName, key);
    auto running = finished(*job);
    co_await std::move(running);
    switch (job->error()) {
    case QKeychain::NoError:
    // Deleting an entry that was never there counts as success.
    case QKeychain::EntryNotFound:
        co_return true;
    default:
        reportUnreachable(job->errorString());
        co_return false;
    }
}

} // namespace norvelle
