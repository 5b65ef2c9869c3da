#pragma once

#include "util/local_timestamp.h"

#include <QByteArray>
#include <QException>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace norvelle {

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
