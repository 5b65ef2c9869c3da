#pragma once

#include "util/local_timestamp.h"

#include <QByteArray>
#include <QException>
#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvelle {

// What a backup answers when its bytes do not match its checksum or were
// changed after they were checked.
inline const QString kBackupIntegrityText =
    QStringLiteral("ملف النسخة الاحتياطية تالف أو عُدِّل يدوياً (فشل التحقق من السلامة)");

class BackupRowSink;

// A refused backup, export or restore, with the Arabic text the settings
// screen shows unchanged.
class TenantBackupException : public QException {
public:
    explicit TenantBackupException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    TenantBackupException* clone() const override { return new TenantBackupException(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// What reading a backup file once found out about its rows, so that the rows
// need not be held: the restore reads the file again as it writes them.
struct StreamedTenantBackup {
    QString path;
    // The bytes the first reading checked, told apart from any others: the
    // second reading must find the same ones.
    qint64 size = 0;
    size_t fingerprint = 0;
    std::vector<std::pair<std::string, qint64>> counts;
    // The tenant the tenant-keyed rows name, when they all name one.
    std::optional<std::string> rowTenant;
    // A tenant-keyed row without a tenant, or two tenants among the rows, or
    // a child row whose parent is not in the file.
    bool foreignRows = false;
    // The backup's tables come in the order rows are inserted in.
    bool inScopeOrder = true;
};

// One tenant's rows in memory, as exported or as read from a backup file.
struct TenantBackup {
    static constexpr const char* kFormat = "norvelle-tenant-backup";
    static constexpr int kFormatVersion = 1;

    QString beneficiaryId;
    std::optional<QString> companyName;
    LocalTimestamp exportedAt = LocalTimestamp::fromMicrosSinceEpoch(0);
    int schemaVersion = 0;
    // Table name → array of rows; each row an object of column name → stored
    // value (integer, real, text or null). Order is kept everywhere: it
    // decides the file's text and so its checksum.
    nlohmann::ordered_json tables = nlohmann::ordered_json::object();
    // Set instead of `tables` for a backup read from its file by streaming.
    std::shared_ptr<const StreamedTenantBackup> streamed;

    qint64 totalRows() const;
    // The number of rows of that table; 0 when the backup has no such table.
    qint64 count(const QString& table) const;

    // The file: one compact JSON object whose header keys come in a fixed
    // order, the checksum over the canonical text of `tables`. Throws
    // std::invalid_argument for a value JSON cannot hold (a non-finite real).
    // Every table is an array of rows, as export and reading make them.
    QByteArray toJsonBytes() const;
    // Lowercase hex SHA-256 of the canonical text of the tables object.
    static QString checksum(const nlohmann::ordered_json& tables);
    // Reads a file written by toJsonBytes, in any white-space layout; throws
    // TenantBackupException with the reason's text.
    static TenantBackup fromJsonBytes(const QByteArray& bytes);
    // The same checks over a file whose rows go to the sink as they are read
    // rather than into `tables`; gives the header's values and the counts.
    static TenantBackup fromStream(QByteArrayView bytes, BackupRowSink& sink);
};

// A backup already in the form of its file, for export: a big tenant's rows
// take several times the file's size as values, so they go straight into
// the text as they are read.
struct TenantBackupFile {
    LocalTimestamp exportedAt = LocalTimestamp::fromMicrosSinceEpoch(0);
    qint64 totalRows = 0;
    QByteArray bytes;
};

// Writes a backup file piece by piece, in the exact bytes of
// TenantBackup::toJsonBytes: the header first, with room for the checksum,
// then each table's rows as they come; finish() fills in the checksum.
class TenantBackupWriter {
public:
    TenantBackupWriter(const QString& beneficiaryId, const std::optional<QString>& companyName,
                       const LocalTimestamp& exportedAt, int schemaVersion);

    void beginTable(const std::string& name);
    // Throws std::invalid_argument for a value JSON cannot hold.
    void addRow(const nlohmann::ordered_json& row);
    qint64 rows() const { return m_rows; }
    QByteArray finish();

private:
    QByteArray m_bytes;
    qsizetype m_checksumAt = 0;
    qsizetype m_tablesAt = 0;
    qint64 m_rows = 0;
    bool m_firstTable = true;
    bool m_firstRow = true;
};

} // namespace norvelle
