#pragma once

#include "database/query/session.h"
#include "services/backup/tenant_backup.h"
#include "services/backup/tenant_backup_reader.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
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
    // Looked up by the views into a row's text, without a copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

    StreamedTenantBackup m_facts;
    int m_scope = -1;
    int m_lastScope = -1;
    // Per scope: the canonical texts of the keys its children point to
    // (parents only), the links of its rows read before the parent (children
    // only), whether its rows are all read, and the column each of those
    // comes from (empty when none).
    std::vector<TextSet> m_keys;
    std::vector<TextSet> m_pendingLinks;
    std::vector<bool> m_done;
    std::vector<std::string> m_keyColumn;
    std::vector<std::string> m_linkColumn;
};

// Replaces the tenant's rows with those of a backup file's text, its tables
// in the order of scopes. The text comes from `bytes`, called on a thread of
// its own that then parses it, while this one deletes and inserts, so the
// three overlap; what `bytes` throws ends the replacement with that error.
void replaceRowsFromText(db::Session& session, const std::function<QByteArrayView()>& bytes,
                         const QString& tenantId);

// Replaces the tenant's rows with those of a backup held in memory (any order
// of tables: they go in by the order of scopes).
void replaceRowsFromTree(db::Session& session, const nlohmann::ordered_json& tables, const QString& tenantId);

} // namespace norvelle
