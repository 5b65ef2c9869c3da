#include "services/tenant_backup_rows.h"

#include "services/tenant_backup_scopes.h"

#include <QStringList>

#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace norvelle {

namespace {

using Json = nlohmann::ordered_json;

const BackupCell* cellOf(const std::vector<BackupCell>& cells, size_t count, const std::string& column)
{
    for (size_t i = 0; i < count; ++i)
        if (cells[i].column == column)
            return &cells[i];
    return nullptr;
}

// A row value as SQLite binds it; anything but a scalar is refused.
db::SqlValue toSqlValue(const Json& value, const std::string& table, const std::string& column)
{
    switch (value.type()) {
    case Json::value_t::null: return std::monostate{};
    case Json::value_t::number_integer: return qint64(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        if (value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(value.get<std::int64_t>());
        break;
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    default: break;
    }
    throw db::DatabaseError(QStringLiteral("%1.%2: %3 is not a stored value")
                                .arg(QString::fromStdString(table), QString::fromStdString(column),
                                     QString::fromStdString(value.dump())));
}

// A run of parsed rows on its way from the parsing thread to the writing one.
struct RowBatch {
    struct Row {
        int scope;
        std::vector<BackupCell> cells;
    };
    std::vector<Row> rows;
    bool last = false;
};

// Hands batches from the parsing thread to the writing one, holding only a
// few at a time; either side may stop the other.
class BatchQueue : public BackupRowSink {
public:
    struct Stopped {};

    static constexpr size_t kBatchRows = 1024;
    static constexpr size_t kBatchesHeld = 8;

    // Parsing side.
    void beginTable(const std::string& name) override { m_scope = backupScopeIndex(name); }
    void row(std::vector<BackupCell>& cells, size_t count) override
    {
        if (m_scope < 0)
            return;
        RowBatch::Row& row = m_filling.rows.emplace_back();
        row.scope = m_scope;
        row.cells.resize(count);
        for (size_t i = 0; i < count; ++i) {
            row.cells[i].column = cells[i].column;
            row.cells[i].value = std::move(cells[i].value);
        }
        if (m_filling.rows.size() >= kBatchRows)
            push(false);
    }
    void endTable() override { m_scope = -1; }
    void finish(std::exception_ptr failure)
    {
        m_failure = std::move(failure);
        push(true);
    }

    // Writing side: the next batch, or the parsing side's failure.
    RowBatch pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        RowBatch batch = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        if (batch.last && m_failure)
            std::rethrow_exception(m_failure);
        return batch;
    }
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    void push(bool last)
    {
        m_filling.last = last;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, last] { return m_stopped || last || m_ready.size() < kBatchesHeld; });
        if (m_stopped && !last)
            throw Stopped{}; // the writing side gave up: parsing ends here
        m_ready.push_back(std::move(m_filling));
        m_filling = RowBatch{};
        m_changed.notify_all();
    }

    int m_scope = -1;
    RowBatch m_filling;
    std::exception_ptr m_failure;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowBatch> m_ready;
    bool m_stopped = false;

};

} // namespace

void replaceRowsFromText(db::Session& session, QByteArrayView bytes, const QString& tenantId)
{
    BatchQueue queue;
    std::thread parsing([&queue, bytes] {
        try {
            readBackupStream(bytes, queue, BackupReading::RowsOnly);
            queue.finish(nullptr);
        } catch (const BatchQueue::Stopped&) {
        } catch (...) {
            queue.finish(std::current_exception());
        }
    });
    // However the writing ends, the parsing thread ends before the queue goes.
    struct Join {
        BatchQueue& queue;
        std::thread& thread;
        ~Join()
        {
            queue.stop();
            thread.join();
        }
    } join{queue, parsing};

    BackupRowWriter writer(session, tenantId);
    for (;;) {
        const RowBatch batch = queue.pop();
        for (const RowBatch::Row& row : batch.rows)
            writer.insert(row.scope, row.cells, row.cells.size());
        if (batch.last)
            return;
    }
}

int backupScopeIndex(const std::string& table)
{
    static const std::unordered_map<std::string, int> indexes = [] {
        std::unordered_map<std::string, int> byName;
        const auto& scopes = backupScopes();
        for (size_t i = 0; i < scopes.size(); ++i)
            byName.emplace(scopes[i].name().toStdString(), int(i));
        return byName;
    }();
    const auto it = indexes.find(table);
    return it == indexes.end() ? -1 : it->second;
}

BackupRowChecker::BackupRowChecker()
{
    const auto& scopes = backupScopes();
    m_keys.resize(scopes.size());
    m_pendingLinks.resize(scopes.size());
    m_done.assign(scopes.size(), false);
    m_isParent.assign(scopes.size(), false);
    for (const BackupScope& scope : scopes)
        if (scope.isChild())
            m_isParent[size_t(scope.parent)] = true;
}

void BackupRowChecker::beginTable(const std::string& name)
{
    m_scope = backupScopeIndex(name);
    if (m_scope < 0)
        return;
    if (m_scope <= m_lastScope)
        m_facts.inScopeOrder = false;
    m_lastScope = std::max(m_lastScope, m_scope);
}

void BackupRowChecker::row(std::vector<BackupCell>& cells, size_t count)
{
    if (m_scope < 0 || m_facts.foreignRows)
        return;
    const auto& scopes = backupScopes();
    const BackupScope& scope = scopes[size_t(m_scope)];
    if (m_isParent[size_t(m_scope)]) {
        // Every child of a parent points to the same key column.
        for (const BackupScope& child : scopes) {
            if (child.parent != m_scope)
                continue;
            const BackupCell* key = cellOf(cells, count, child.parentKey.toStdString());
            if (key && !key->value.is_null())
                m_keys[size_t(m_scope)].emplace(key->text);
            break;
        }
    }
    if (!scope.isChild()) {
        const BackupCell* tenant = cellOf(cells, count, "beneficiary_id");
        if (!tenant || !tenant->value.is_string()) {
            m_facts.foreignRows = true;
        } else if (!m_facts.rowTenant) {
            m_facts.rowTenant = tenant->value.get_ref<const std::string&>();
        } else if (*m_facts.rowTenant != tenant->value.get_ref<const std::string&>()) {
            m_facts.foreignRows = true;
        }
        return;
    }
    const BackupCell* link = cellOf(cells, count, scope.childColumn.toStdString());
    if (!link) {
        m_facts.foreignRows = true;
    } else if (m_done[size_t(scope.parent)]) {
        if (!m_keys[size_t(scope.parent)].contains(std::string(link->text)))
            m_facts.foreignRows = true;
    } else {
        m_pendingLinks[size_t(m_scope)].emplace(link->text);
    }
}

void BackupRowChecker::endTable()
{
    if (m_scope >= 0)
        m_done[size_t(m_scope)] = true;
    m_scope = -1;
}

void BackupRowChecker::finish(StreamedTenantBackup& facts)
{
    const auto& scopes = backupScopes();
    for (size_t i = 0; i < scopes.size(); ++i)
        for (const std::string& link : m_pendingLinks[i])
            if (!m_keys[size_t(scopes[i].parent)].contains(link))
                m_facts.foreignRows = true;
    facts.rowTenant = std::move(m_facts.rowTenant);
    facts.foreignRows = m_facts.foreignRows;
    facts.inScopeOrder = m_facts.inScopeOrder;
}

BackupRowWriter::BackupRowWriter(db::Session& session, const QString& tenantId)
    : m_session(session), m_handle(session.connection().handle())
{
    const auto& scopes = backupScopes();
    const std::vector<db::SqlValue> tenant{tenantId};
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        // On a device with one shop every row is the tenant's: the table is
        // then emptied whole, which frees its pages at once instead of
        // visiting and unindexing each row. A row the condition does not
        // find (another tenant's, one without a tenant, a child whose parent
        // is gone) keeps the row-by-row delete.
        const bool othersToo = !session
                                    .customSelect(QStringLiteral("SELECT 1 AS other FROM %1 WHERE (%2) IS NOT 1 LIMIT 1")
                                                      .arg(scope->name(), scope->where),
                                                  tenant)
                                    .empty();
        if (othersToo) {
            session.customStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(scope->name(), scope->where), tenant);
        } else {
            session.customStatement(QStringLiteral("DELETE FROM %1").arg(scope->name()));
            session.notifyUpdates({scope->name()}); // the engine's change hook misses this form
        }
    }

    m_tables.resize(scopes.size());
    for (size_t i = 0; i < scopes.size(); ++i) {
        const BackupScope& scope = scopes[i];
        Table& table = m_tables[i];
        table.name = scope.name().toStdString();
        for (const db::ColumnInfo& c : scope.table->columns)
            table.columns.insert(c.sqlName);
        if (!scope.isChild())
            continue;
        // A row left behind by a parent gone everywhere would block the
        // backup's row under the same key; another tenant's row is not
        // removed and makes the insert fail instead. Which rows those are is
        // decided now, before the backup's parents arrive.
        const BackupScope& parent = scopes[size_t(scope.parent)];
        const auto orphans =
            session.customSelect(QStringLiteral("SELECT rowid AS r FROM %1 WHERE %2 NOT IN (SELECT %3 FROM %4)")
                                     .arg(scope.name(), scope.childColumn, scope.parentKey, parent.name()));
        if (orphans.empty())
            continue;
        QStringList rowids;
        for (const auto& row : orphans)
            rowids << QString::number(row.integer(QStringLiteral("r")).value_or(0));
        table.clearOrphan = QStringLiteral("DELETE FROM %1 WHERE %2 = ?1 AND rowid IN (%3)")
                                .arg(scope.name(), QString::fromUtf8(scope.table->key().sqlName),
                                     rowids.join(QLatin1Char(',')));
    }
}

void BackupRowWriter::insert(int scope, const std::vector<BackupCell>& cells, size_t count)
{
    const BackupScope& info = backupScopes()[size_t(scope)];
    Table& table = m_tables[size_t(scope)];
    const std::string& name = table.name;
    if (!table.clearOrphan.isEmpty()) {
        const std::string key = info.table->key().sqlName;
        if (const BackupCell* cell = cellOf(cells, count, key))
            m_session.customStatement(table.clearOrphan, {toSqlValue(cell->value, name, key)});
    }
    // The cells of the columns this schema has; the others are left out.
    m_picked.clear();
    bool sameColumns = true;
    for (size_t i = 0; i < count; ++i) {
        if (!table.columns.contains(cells[i].column))
            continue;
        const size_t at = m_picked.size();
        sameColumns = sameColumns && at < table.lastColumns.size() && table.lastColumns[at] == cells[i].column;
        m_picked.push_back(i);
    }
    if (m_picked.empty())
        return;
    // Rows of one table nearly always share their columns: the statement is
    // prepared again only when they change.
    if (!sameColumns || m_picked.size() != table.lastColumns.size()) {
        table.lastColumns.clear();
        QStringList names;
        for (size_t i : m_picked) {
            table.lastColumns.push_back(cells[i].column);
            names << QString::fromStdString(cells[i].column);
        }
        QStringList marks;
        marks.fill(QStringLiteral("?"), names.size());
        table.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(info.name(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        table.statement.reset();
        const QByteArray text = table.sql.toUtf8();
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
            fail(table.sql);
        table.statement.reset(raw);
    }
    // Bound straight from the parsed text: a few hundred thousand rows go
    // through here.
    sqlite3_stmt* statement = table.statement.get();
    int index = 0;
    for (size_t i : m_picked) {
        ++index;
        const Json& value = cells[i].value;
        switch (value.type()) {
        case Json::value_t::null: sqlite3_bind_null(statement, index); continue;
        case Json::value_t::number_integer: sqlite3_bind_int64(statement, index, value.get<std::int64_t>()); continue;
        case Json::value_t::number_float: sqlite3_bind_double(statement, index, value.get<double>()); continue;
        case Json::value_t::string: {
            const std::string& text = value.get_ref<const std::string&>();
            sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
            continue;
        }
        default:
            // The rest as the general conversion has them, or refused by it.
            const db::SqlValue converted = toSqlValue(value, name, cells[i].column);
            sqlite3_bind_int64(statement, index, std::get<qint64>(converted));
        }
    }
    const int step = sqlite3_step(statement);
    if (step != SQLITE_DONE) {
        sqlite3_reset(statement);
        fail(table.sql);
    }
    sqlite3_reset(statement);
}

void BackupRowWriter::fail(const QString& sql)
{
    throw db::SqlError(QStringLiteral("%1 (while running: %2)").arg(QString::fromUtf8(sqlite3_errmsg(m_handle)), sql),
                       sqlite3_extended_errcode(m_handle));
}

} // namespace norvelle
