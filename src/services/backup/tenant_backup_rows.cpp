#include "services/backup/tenant_backup_rows.h"

#include "services/backup/tenant_backup_scopes.h"

#include <QStringList>

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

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

// The column names of a run of rows that have the same ones, in their order.
struct RowShape {
    std::vector<std::string> columns;
};

// Parsed rows on their way to the writer, kept flat: the cells of all rows
// in one list, the bytes of their strings in one buffer, the column names
// once per run of rows that share them.
struct RowBatch {
    struct Cell {
        BackupCell::Kind kind;
        std::uint32_t size = 0; // Text: its byte count
        union {
            std::int64_t integer;
            std::uint64_t natural;
            double real;
            size_t at; // Text: where its bytes start; Other: its index in `others`
        };
    };
    struct Row {
        int scope;
        std::shared_ptr<const RowShape> shape;
        size_t first; // its first cell
    };

    std::vector<Row> rows;
    std::vector<Cell> cells;
    std::string text;
    std::vector<Json> others;
    bool last = false;

    void clear()
    {
        rows.clear();
        cells.clear();
        text.clear();
        others.clear();
    }
    std::string_view textOf(const Cell& cell) const { return std::string_view(text).substr(cell.at, cell.size); }
};

// Adds rows to batches, telling a row's columns again only when they differ
// from the row before.
class RowPacker {
public:
    void add(RowBatch& batch, int scope, std::vector<BackupCell>& cells, size_t count)
    {
        bool same = m_shape && m_shape->columns.size() == count;
        for (size_t i = 0; same && i < count; ++i)
            same = m_shape->columns[i] == cells[i].column;
        if (!same) {
            auto shape = std::make_shared<RowShape>();
            for (size_t i = 0; i < count; ++i)
                shape->columns.push_back(cells[i].column);
            m_shape = std::move(shape);
        }
        batch.rows.push_back({scope, m_shape, batch.cells.size()});
        for (size_t i = 0; i < count; ++i) {
            BackupCell& from = cells[i];
            RowBatch::Cell& cell = batch.cells.emplace_back();
            cell.kind = from.kind;
            switch (from.kind) {
            case BackupCell::Kind::Null: cell.integer = 0; break;
            case BackupCell::Kind::Integer: cell.integer = from.integer; break;
            case BackupCell::Kind::Unsigned: cell.natural = from.natural; break;
            case BackupCell::Kind::Real: cell.real = from.real; break;
            case BackupCell::Kind::Text:
                cell.at = batch.text.size();
                cell.size = std::uint32_t(from.string.size());
                batch.text += from.string;
                break;
            case BackupCell::Kind::Other:
                cell.at = batch.others.size();
                batch.others.push_back(std::move(from.other));
                break;
            }
        }
    }

private:
    std::shared_ptr<const RowShape> m_shape;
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
        m_packer.add(m_filling, m_scope, cells, count);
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
    RowPacker m_packer;
    RowBatch m_filling;
    std::exception_ptr m_failure;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<RowBatch> m_ready;
    bool m_stopped = false;
};

// Puts a backup's rows in place of the tenant's current ones, inside the
// caller's transaction: the constructor deletes the tenant's rows, insert()
// takes the backup's rows table by table in the order of scopes.
class BackupRowWriter {
public:
    BackupRowWriter(db::Session& session, const QString& tenantId);

    // Throws db::DatabaseError for a value that is no stored value.
    void insert(const RowBatch& batch, const RowBatch::Row& row);

private:
    struct Table {
        std::string name;
        std::unordered_set<std::string> columns;
        // Deletes the row left behind under a key by a parent that was gone
        // before the restore began; empty when there is none.
        QString clearOrphan;
        // For the shape of the rows last inserted: the cells of the columns
        // this schema has (the others are left out), the key's cell (-1:
        // none), and the statement that inserts them.
        std::shared_ptr<const RowShape> shape;
        std::vector<size_t> picked;
        std::ptrdiff_t keyAt = -1;
        QString sql;
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement{nullptr, sqlite3_finalize};
    };
    void takeShape(Table& table, const BackupScope& scope, const std::shared_ptr<const RowShape>& shape);
    db::SqlValue sqlValue(const RowBatch& batch, const RowBatch::Cell& cell, const Table& table, size_t column) const;
    [[noreturn]] void refuse(const RowBatch& batch, const RowBatch::Cell& cell, const Table& table, size_t column) const;
    [[noreturn]] void fail(const QString& sql);

    db::Session& m_session;
    sqlite3* m_handle;
    std::vector<Table> m_tables;
};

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

void BackupRowWriter::takeShape(Table& table, const BackupScope& scope, const std::shared_ptr<const RowShape>& shape)
{
    table.shape = shape;
    table.picked.clear();
    table.keyAt = -1;
    table.statement.reset();
    QStringList names;
    const std::string& key = scope.table->key().sqlName;
    for (size_t i = 0; i < shape->columns.size(); ++i) {
        const std::string& column = shape->columns[i];
        if (column == key && table.keyAt < 0)
            table.keyAt = std::ptrdiff_t(i);
        if (!table.columns.contains(column))
            continue;
        table.picked.push_back(i);
        names << QString::fromStdString(column);
    }
    if (table.picked.empty())
        return;
    QStringList marks;
    marks.fill(QStringLiteral("?"), names.size());
    table.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(scope.name(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const QByteArray text = table.sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        fail(table.sql);
    table.statement.reset(raw);
}

void BackupRowWriter::insert(const RowBatch& batch, const RowBatch::Row& row)
{
    const BackupScope& scope = backupScopes()[size_t(row.scope)];
    Table& table = m_tables[size_t(row.scope)];
    // Rows of one table nearly always share their columns: what depends on
    // them is worked out again only when they change.
    if (table.shape != row.shape)
        takeShape(table, scope, row.shape);
    if (!table.clearOrphan.isEmpty() && table.keyAt >= 0)
        m_session.customStatement(table.clearOrphan,
                                  {sqlValue(batch, batch.cells[row.first + size_t(table.keyAt)], table, size_t(table.keyAt))});
    if (table.picked.empty())
        return;
    // Bound straight from the parsed text: a few hundred thousand rows go
    // through here.
    sqlite3_stmt* statement = table.statement.get();
    int index = 0;
    for (size_t column : table.picked) {
        ++index;
        const RowBatch::Cell& cell = batch.cells[row.first + column];
        switch (cell.kind) {
        case BackupCell::Kind::Null: sqlite3_bind_null(statement, index); continue;
        case BackupCell::Kind::Integer: sqlite3_bind_int64(statement, index, cell.integer); continue;
        case BackupCell::Kind::Unsigned:
            if (cell.natural > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                refuse(batch, cell, table, column);
            sqlite3_bind_int64(statement, index, std::int64_t(cell.natural));
            continue;
        case BackupCell::Kind::Real: sqlite3_bind_double(statement, index, cell.real); continue;
        case BackupCell::Kind::Text: {
            const std::string_view text = batch.textOf(cell);
            sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC);
            continue;
        }
        case BackupCell::Kind::Other: refuse(batch, cell, table, column);
        }
    }
    const int step = sqlite3_step(statement);
    if (step != SQLITE_DONE) {
        sqlite3_reset(statement);
        fail(table.sql);
    }
    sqlite3_reset(statement);
}

// A cell as SQLite binds it; anything but a scalar is refused.
db::SqlValue BackupRowWriter::sqlValue(const RowBatch& batch, const RowBatch::Cell& cell, const Table& table,
                                       size_t column) const
{
    switch (cell.kind) {
    case BackupCell::Kind::Null: return std::monostate{};
    case BackupCell::Kind::Integer: return qint64(cell.integer);
    case BackupCell::Kind::Unsigned:
        if (cell.natural <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(cell.natural);
        break;
    case BackupCell::Kind::Real: return cell.real;
    case BackupCell::Kind::Text: {
        const std::string_view text = batch.textOf(cell);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case BackupCell::Kind::Other: break;
    }
    refuse(batch, cell, table, column);
}

void BackupRowWriter::refuse(const RowBatch& batch, const RowBatch::Cell& cell, const Table& table, size_t column) const
{
    const std::string value = cell.kind == BackupCell::Kind::Other ? batch.others[cell.at].dump()
                                                                   : std::to_string(cell.natural);
    throw db::DatabaseError(QStringLiteral("%1.%2: %3 is not a stored value")
                                .arg(QString::fromStdString(table.name),
                                     QString::fromStdString(table.shape->columns[column]), QString::fromStdString(value)));
}

void BackupRowWriter::fail(const QString& sql)
{
    db::SqliteConnection::raiseEngineError(m_handle, sql);
}

} // namespace

void replaceRowsFromText(db::Session& session, const std::function<QByteArrayView()>& bytes, const QString& tenantId)
{
    BatchQueue queue;
    std::thread parsing([&queue, &bytes] {
        try {
            readBackupStream(bytes(), queue, BackupReading::RowsOnly);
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
            writer.insert(batch, row);
        if (batch.last)
            return;
    }
}

void replaceRowsFromTree(db::Session& session, const Json& tables, const QString& tenantId)
{
    BackupRowWriter writer(session, tenantId);
    RowPacker packer;
    RowBatch batch;
    std::vector<BackupCell> cells;
    const auto& scopes = backupScopes();
    for (size_t scope = 0; scope < scopes.size(); ++scope) {
        const auto rows = tables.find(scopes[scope].name().toStdString());
        if (rows == tables.end())
            continue;
        for (const Json& row : *rows) {
            size_t count = 0;
            for (auto it = row.begin(); it != row.end(); ++it, ++count) {
                if (cells.size() <= count)
                    cells.resize(count + 1);
                cells[count].column = it.key();
                cells[count].set(it.value());
            }
            batch.clear();
            packer.add(batch, int(scope), cells, count);
            writer.insert(batch, batch.rows.back());
        }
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
    m_keyColumn.resize(scopes.size());
    m_linkColumn.resize(scopes.size());
    for (size_t i = 0; i < scopes.size(); ++i) {
        const BackupScope& scope = scopes[i];
        if (!scope.isChild())
            continue;
        m_linkColumn[i] = scope.childColumn.toStdString();
        // Every child of a parent points to the same key column.
        if (m_keyColumn[size_t(scope.parent)].empty())
            m_keyColumn[size_t(scope.parent)] = scope.parentKey.toStdString();
    }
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
    const size_t at = size_t(m_scope);
    const BackupScope& scope = backupScopes()[at];
    if (!m_keyColumn[at].empty()) {
        const BackupCell* key = cellOf(cells, count, m_keyColumn[at]);
        if (key && key->kind != BackupCell::Kind::Null)
            m_keys[at].emplace(key->text);
    }
    if (!scope.isChild()) {
        const BackupCell* tenant = cellOf(cells, count, "beneficiary_id");
        if (!tenant || tenant->kind != BackupCell::Kind::Text) {
            m_facts.foreignRows = true;
        } else if (!m_facts.rowTenant) {
            m_facts.rowTenant = tenant->string;
        } else if (*m_facts.rowTenant != tenant->string) {
            m_facts.foreignRows = true;
        }
        return;
    }
    const BackupCell* link = cellOf(cells, count, m_linkColumn[at]);
    if (!link) {
        m_facts.foreignRows = true;
    } else if (m_done[size_t(scope.parent)]) {
        if (!m_keys[size_t(scope.parent)].contains(link->text))
            m_facts.foreignRows = true;
    } else {
        m_pendingLinks[at].emplace(link->text);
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

} // namespace norvelle
