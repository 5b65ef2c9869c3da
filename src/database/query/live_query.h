#pragma once

#include "database/database_base.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace norvelle::db {

// A query that runs at once and again after every announced change to a
// table it reads. Runs never overlap: changes that arrive while one runs
// make exactly one more run afterwards.
class LiveQueryBase : public QObject {
    Q_OBJECT
public:
    LiveQueryBase(DatabaseBase& database, QSet<QString> tables, QObject* parent);

    bool hasValue() const { return m_hasValue; }
    const QString& lastError() const { return m_lastError; }

Q_SIGNALS:
    // A fresh result is available.
    void updated();
    void failed(const QString& message);

protected:
    // Starts one run; the subclass calls finished() when it is done.
    virtual void startRun() = 0;
    void finished(bool ok, const QString& error);
    void start();
    DatabaseBase& database() { return *m_database; }

private:
    void onTablesUpdated(const QSet<QString>& tables);

    QPointer<DatabaseBase> m_database;
    QSet<QString> m_tables;
    bool m_running = false;
    bool m_dirty = false;
    bool m_hasValue = false;
    QString m_lastError;
};

template <typename R>
class LiveQuery final : public LiveQueryBase {
public:
    LiveQuery(DatabaseBase& database, QSet<QString> tables, std::function<R(Session&)> job, QObject* parent = nullptr)
        : LiveQueryBase(database, std::move(tables), parent), m_job(std::move(job))
    {
        start();
    }

    // The latest result; empty until the first run has finished.
    const std::optional<R>& value() const { return m_value; }

private:
    void startRun() override
    {
        // The watcher is a child: a query destroyed mid-run gets no callback.
        auto* watcher = new QFutureWatcher<R>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            // The job's error arrives as it was thrown, of any type.
            bool ok = false;
            QString error;
            try {
                m_value = watcher->future().result();
                ok = true;
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = QStringLiteral("Unknown error in a live query");
            }
            // A slot of finished() may destroy this query and the watcher.
            finished(ok, error);
        });
        watcher->setFuture(database().runFuture(m_job));
    }

    std::function<R(Session&)> m_job;
    std::optional<R> m_value;
};

// The rows of a select, kept fresh. The caller owns the query (it takes no
// parent, which would delete it a second time).
template <typename Table>
std::unique_ptr<LiveQuery<std::vector<typename Table::Row>>> watch(DatabaseBase& database, Select<Table> query)
{
    return std::make_unique<LiveQuery<std::vector<typename Table::Row>>>(
        database, query.readTables(), [query](Session& s) { return s.get(query); });
}

} // namespace norvelle::db
