#pragma once

#include "database/database_base.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>

namespace norvelle::db {

// One step of the way from a live list's last rows to its new ones, taken
// from the top down: at `at` (where the rows above already stand as they
// now are) `removed` rows go, then `inserted` rows come, the new list's rows
// from `at` on.
struct RowEdit {
    int at;
    int removed;
    int inserted;
};

// A query that runs at once and again after every announced change to a
// table it reads. Runs never overlap: changes that arrive while one runs
// make exactly one more run afterwards. A query that can read rows by their
// rowids (setRowwise) reads again only the rows that changed, while the
// changes name them.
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
    void setRowwise() { m_rowwise = true; }
    // The rowids, ascending, of the rows changed since the last run, for a
    // run that reads them alone; none when every row is to be read.
    std::optional<std::vector<qint64>> takeDueRows();

private:
    void onChanges(const TableChanges& changes);

    QPointer<DatabaseBase> m_database;
    QSet<QString> m_tables;
    bool m_running = false;
    bool m_dirty = false;
    bool m_hasValue = false;
    QString m_lastError;
    bool m_rowwise = false;
    bool m_wholeDue = true; // a run must read every row
    std::vector<qint64> m_dueRows;
};

// A list of rows that can take a row in anywhere.
template <typename R>
concept RowList = requires(R rows, typename R::value_type row) { rows.insert(rows.begin(), row); };

// The rows a rowwise read found, with their rowids, in rowid order.
template <typename R>
struct RowsRead {
    R rows;
    std::vector<qint64> rowids;
};

template <typename R>
class LiveQuery final : public LiveQueryBase {
public:
    LiveQuery(DatabaseBase& database, QSet<QString> tables, std::function<R(Session&)> job, QObject* parent = nullptr)
        : LiveQueryBase(database, std::move(tables), parent), m_job(std::move(job))
    {
        start();
    }

    // A list of one table's rows, in rowid order: read(session, only) gives
    // the rows that match among those whose rowids are `only` (ascending),
    // or every row that matches when `only` is null.
    using ReadRows = std::function<RowsRead<R>(Session&, const std::vector<qint64>* only)>;
    LiveQuery(DatabaseBase& database, const QString& table, ReadRows read)
        requires RowList<R>
        : LiveQueryBase(database, {table}, nullptr), m_readRows(std::move(read))
    {
        setRowwise();
        start();
    }

    // The latest result; empty until the first run has finished.
    const std::optional<R>& value() const { return m_value; }
    // How many results it has had.
    quint64 results() const { return m_results; }
    // How the latest result came from the one before, when only the changed
    // rows were read; none when the whole result was read afresh.
    const std::optional<std::vector<RowEdit>>& lastEdits() const { return m_lastEdits; }

private:
    void startRun() override
    {
        if constexpr (RowList<R>) {
            if (m_readRows) {
                startRowwise();
                return;
            }
        }
        // The watcher is a child: a query destroyed mid-run gets no callback.
        auto* watcher = new QFutureWatcher<R>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            QString error;
            // Taken, not copied: a list of many rows is only moved.
            const bool ok = take(watcher->future(), error, [this](R value) {
                m_value = std::move(value);
                m_lastEdits.reset();
            });
            // A slot of finished() may destroy this query and the watcher.
            finished(ok, error);
        });
        watcher->setFuture(database().runFuture(m_job));
    }

    void startRowwise()
    {
        auto due = std::make_shared<std::optional<std::vector<qint64>>>(takeDueRows());
        auto* watcher = new QFutureWatcher<RowsRead<R>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, due] {
            watcher->deleteLater();
            QString error;
            const bool ok = take(watcher->future(), error, [this, due](RowsRead<R> read) {
                if (*due) {
                    patch(**due, std::move(read));
                } else {
                    m_value = std::move(read.rows);
                    m_rowids = std::move(read.rowids);
                    m_lastEdits.reset();
                }
            });
            finished(ok, error);
        });
        watcher->setFuture(database().runFuture(
            [read = m_readRows, due](Session& s) { return read(s, *due ? &**due : nullptr); }));
    }

    // Calls use with the future's result; false with the error it threw.
    template <typename T, typename Use>
    bool take(QFuture<T> future, QString& error, Use use)
    {
        // The job's error arrives as it was thrown, of any type.
        try {
            T value = future.takeResult();
            ++m_results;
            use(std::move(value));
            return true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error in a live query");
        }
        return false;
    }

    // Puts the rows read again in place of what they were: each asked-for
    // row that matches now stands at its rowid's place, and one that does
    // not is gone.
    void patch(const std::vector<qint64>& asked, RowsRead<R> read)
    {
        R& rows = *m_value;
        std::vector<RowEdit> edits;
        size_t next = 0; // the next row read, in rowid order as asked
        for (const qint64 rowid : asked) {
            const auto place = std::lower_bound(m_rowids.begin(), m_rowids.end(), rowid);
            const auto at = size_t(place - m_rowids.begin());
            const bool there = place != m_rowids.end() && *place == rowid;
            const bool found = next < read.rowids.size() && read.rowids[next] == rowid;
            if (there && found) {
                auto& now = read.rows[next++];
                if constexpr (std::equality_comparable<typename R::value_type>) {
                    if (rows[at] == now)
                        continue;
                }
                rows[at] = std::move(now);
            } else if (there) {
                rows.erase(rows.begin() + qsizetype(at));
                m_rowids.erase(place);
            } else if (found) {
                rows.insert(rows.begin() + qsizetype(at), std::move(read.rows[next++]));
                m_rowids.insert(place, rowid);
            } else {
                continue;
            }
            edits.push_back({int(at), there ? 1 : 0, found ? 1 : 0});
        }
        m_lastEdits = std::move(edits);
    }

    std::function<R(Session&)> m_job;
    ReadRows m_readRows;
    std::optional<R> m_value;
    std::vector<qint64> m_rowids; // of a rowwise list's rows, ascending
    quint64 m_results = 0;
    std::optional<std::vector<RowEdit>> m_lastEdits;
};

// The rows of a select, kept fresh. The caller owns the query (it takes no
// parent, which would delete it a second time). A select of one table in no
// chosen order and without a limit lists its rows in rowid order, and a
// change of a few rows reads only those again.
template <typename Table>
std::unique_ptr<LiveQuery<std::vector<typename Table::Row>>> watch(DatabaseBase& database, Select<Table> query)
{
    using Rows = std::vector<typename Table::Row>;
    if (query.readsByRowid())
        return std::make_unique<LiveQuery<Rows>>(
            database, query.table().actualTableName(),
            [query](Session& s, const std::vector<qint64>* only) {
                auto [rows, rowids] = query.readByRowid(s.connection(), only);
                return RowsRead<Rows>{std::move(rows), std::move(rowids)};
            });
    return std::make_unique<LiveQuery<Rows>>(database, query.readTables(),
                                             [query](Session& s) { return s.get(query); });
}

} // namespace norvelle::db
