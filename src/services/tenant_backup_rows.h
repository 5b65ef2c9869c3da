#pragma once

#include "database/query/session.h"
#include "services/tenant_backup.h"
#include "services/tenant_backup_reader.h"

#include <QString>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace norvelle {

// Index of the scope of that table name, -1 for a table no scope holds.
int backupScopeIndex(const std::string& table);

// Collects, as a backup file's rows go by, what deciding whether they all
// belong to one tenant needs: the tenant each tenant-keyed row names and the
// keys children point to, never the rows.
class BackupRowChecker : public BackupRowSink {
public:
    BackupRowChecker();

    void beginTable(const std::string& name) override;
    void row(std::vector<BackupCell>& cells, size_t count) override;
    void endTable() override;

    // Fills in the facts, once the whole file has gone by.
    void finish(StreamedTenantBackup& facts);

private:
    StreamedTenantBackup m_facts;
    int m_scope = -1;
    int m_lastScope = -1;
    // Per scope: the canonical texts of the keys its children point to
    // (parents only), the links of its rows read before the parent (children
    // only), whether its rows are all read.
    std::vector<std::unordered_set<std::string>> m_keys;
    std::vector<std::unordered_set<std::string>> m_pendingLinks;
    std::vector<bool> m_done;
    std::vector<bool> m_isParent;
};

// Puts a backup's rows in place of the tenant's current ones, inside the
// caller's transaction: the constructor deletes the tenant's rows, insert()
// takes the backup's rows table by table in the order of scopes.
class BackupRowWriter {
public:
    BackupRowWriter(db::Session& session, const QString& tenantId);

    // Throws db::DatabaseError for a value that is no stored value.
    void insert(int scope, const std::vector<BackupCell>& cells, size_t count);

private:
    struct Table {
        std::string name;
        std::unordered_set<std::string> columns;
        // Deletes the row left behind under a key by a parent that was gone
        // before the restore began; empty when there is none.
        QString clearOrphan;
        std::vector<std::string> lastColumns;
        QString sql;
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement{nullptr, sqlite3_finalize};
    };
    [[noreturn]] void fail(const QString& sql);

    db::Session& m_session;
    sqlite3* m_handle;
    std::vector<Table> m_tables;
    std::vector<size_t> m_picked;
};

// Replaces the tenant's rows with those of a backup file's text already
// checked, its tables in the order of scopes. The text is parsed on a thread
// of its own while this one deletes and inserts, so the two overlap.
void replaceRowsFromText(db::Session& session, QByteArrayView bytes, const QString& tenantId);

} // namespace norvelle
