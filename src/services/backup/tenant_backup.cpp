/*
 * Writes and reads the tenant backup, a canonical JSON object whose header fields come before a
 * last "tables" member, with a checksum over exactly the text of that tables object.
 * TenantBackupWriter builds the text as it goes, leaving 64 zeros that finish() overwrites with
 * the SHA-256 of the tables text. fromStream has readBackupStream pass each row to a sink and
 * report the file's shape. It then checks, in order, the format, the version, the beneficiary and
 * the checksum, and each mismatch throws TenantBackupException with its own message. fromJsonBytes
 * keeps every row in a tree; fromStream alone keeps only a row count per table.
 */
#include "services/backup/tenant_backup.h"

#include "services/backup/tenant_backup_reader.h"

#include "util/canonical_json.h"
#include "util/iso_time.h"
#include "util/sha256.h"


#include <climits>
#include <cstdint>

namespace norvelle {

namespace {

using Json = nlohmann::ordered_json;

const QString kNotABackup = QStringLiteral("الملف ليس نسخة احتياطية صالحة من Norvelle");
const QString kNewerVersion = QStringLiteral("هذه النسخة صادرة من إصدار أحدث من التطبيق - حدّث التطبيق أولاً");
const QString kDamaged = QStringLiteral("ملف النسخة الاحتياطية تالف أو ناقص");

QString hexSha256(const std::string& text)
{
    return QString::fromLatin1(Sha256::hex(QByteArrayView(text.data(), qsizetype(text.size()))));
}

// An integer no greater than the version this build writes; negative ones
// come from no writer but are no newer format either.
bool isReadableVersion(const Json* version)
{
    // Unsigned and signed values are each compared in their own type. An unsigned version above
    // the int64 range is therefore never wrapped into a negative number that would pass.
    if (!version || !version->is_number_integer())
        return false;
    if (version->is_number_unsigned())
        return version->get<std::uint64_t>() <= std::uint64_t(TenantBackup::kFormatVersion);
    return version->get<std::int64_t>() <= TenantBackup::kFormatVersion;
}

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // Gives null for a missing key, so callers can test presence and type in one condition.
    return it == object.end() ? nullptr : &*it;
}

} // namespace

qint64 TenantBackup::totalRows() const
{
    qint64 total = 0;
    // A streamed backup keeps only counts, so the total is summed from them and not from tables.
    if (streamed) {
        for (const auto& [name, rows] : streamed->counts)
            total += rows;
        return total;
    }
    for (const auto& [name, rows] : tables.items())
        total += qint64(rows.size());
    return total;
}

qint64 TenantBackup::count(const QString& table) const
{
    if (streamed) {
        qint64 rows = 0;
        for (const auto& [name, n] : streamed->counts)
            if (name == table.toStdString())
                rows = n; // a name given twice is refused on reading
        return rows;
    }
    // A table the backup does not have counts as zero rows.
    const auto it = tables.find(table.toStdString());
    return it == tables.end() ? 0 : qint64(it->size());
}

QString TenantBackup::checksum(const Json& tables)
{
    return hexSha256(canonicalJson(tables));
}

QByteArray TenantBackup::toJsonBytes() const
{
    // Going through the writer makes this give the same bytes and checksum as a streamed export.
    TenantBackupWriter writer(beneficiaryId, companyName, exportedAt, schemaVersion);
    for (const auto& [name, rows] : tables.items()) {
        writer.beginTable(name);
        for (const Json& row : rows)
            writer.addRow(row);
    }
    return writer.finish();
}

TenantBackupWriter::TenantBackupWriter(const QString& beneficiaryId, const std::optional<QString>& companyName,
                                       const LocalTimestamp& exportedAt, int schemaVersion)
{
    Json header = Json::object();
    header["format"] = TenantBackup::kFormat;
    header["version"] = TenantBackup::kFormatVersion;
    header["schemaVersion"] = schemaVersion;
    header["beneficiaryId"] = beneficiaryId.toStdString();
    header["companyName"] = companyName ? Json(companyName->toStdString()) : Json(nullptr);
    header["exportedAt"] = isoLocal(exportedAt).toStdString();
    // The 64 zeros hold the checksum's place, so the header text has its final length before any
    // table is written.
    header["checksum"] = std::string(64, '0'); // filled in by finish()
    std::string text = canonicalJson(header);
    // Dropping the closing brace lets the tables follow as the last member of the same object.
    text.pop_back(); // the closing brace; "tables" comes last
    // For example, a text of 300 characters after the pop puts the digits at 235: 300, less the 64
    // digits and the closing quote.
    m_checksumAt = qsizetype(text.size()) - 65; // the 64 digits and their closing quote
    m_bytes.append(text.data(), qsizetype(text.size()));
    m_bytes.append(",\"tables\":");
    // finish() hashes from this offset, which is the tables object's opening brace.
    m_tablesAt = m_bytes.size();
    m_bytes.append('{');
}

void TenantBackupWriter::beginTable(const std::string& name)
{
    // Every table after the first closes the previous table's row array before its own name.
    if (!m_firstTable)
        m_bytes.append("],");
    m_firstTable = false;
    m_firstRow = true;
    // Passing the name through canonicalJson quotes and escapes it the same way as every other
    // string in the file.
    m_bytes.append(QByteArray::fromStdString(canonicalJson(Json(name))));
    m_bytes.append(":[");
}

void TenantBackupWriter::addRow(const Json& row)
{
    if (!m_firstRow)
        m_bytes.append(',');
    m_firstRow = false;
    const std::string text = canonicalJson(row);
    m_bytes.append(text.data(), qsizetype(text.size()));
    ++m_rows;
}

QByteArray TenantBackupWriter::finish()
{
    // With no table, this closes an empty tables object as "{}"; otherwise it also closes the last
    // row array.
    m_bytes.append(m_firstTable ? "}" : "]}");
    // The checksum covers exactly the text of the tables object.
    const QByteArray sum = Sha256::hex(QByteArrayView(m_bytes).sliced(m_tablesAt));
    // The hash is exactly as long as the placeholder, so no offset moves.
    m_bytes.replace(m_checksumAt, sum.size(), sum);
    // The outer brace is added after hashing, so it lies outside the checked text.
    m_bytes.append('}');
    return std::move(m_bytes);
}

namespace {

// Keeps every row, in the file's order of tables, rows and columns.
class TreeSink : public BackupRowSink {
public:
    Json tables = Json::object();

    // Indexing creates the entry, and the pointer keeps receiving rows until the next table. A
    // repeated name replaces its earlier rows.
    void beginTable(const std::string& name) override { m_rows = &(tables[name] = Json::array()); }
    void row(std::vector<BackupCell>& cells, size_t count) override
    {
        Json row = Json::object();
        // Only the first count cells belong to this row.
        for (size_t i = 0; i < count; ++i)
            row[cells[i].column] = cells[i].take();
        m_rows->push_back(std::move(row));
    }
    void endTable() override {}

private:
    Json* m_rows = nullptr;
};

} // namespace

TenantBackup TenantBackup::fromJsonBytes(const QByteArray& bytes)
{
    TreeSink sink;
    TenantBackup backup = fromStream(bytes, sink);
    // With the counts gone, count() and totalRows() read the full tree instead.
    backup.streamed.reset();
    backup.tables = std::move(sink.tables);
    return backup;
}

TenantBackup TenantBackup::fromStream(QByteArrayView bytes, BackupRowSink& sink)
{
    // The parser refuses malformed UTF-8 inside strings, and JSON allows
    // nothing but ASCII outside them.
    BackupFileShape shape = readBackupStream(bytes, sink);
    // Text that does not parse as a single JSON object is not a backup at all.
    if (!shape.wellFormed || !shape.isObject)
        throw TenantBackupException(kNotABackup);
    const Json& file = shape.header;
    const Json* format = member(file, "format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
        throw TenantBackupException(kNotABackup);
    // A missing, non-integer or larger version all give the newer-version message.
    if (!isReadableVersion(member(file, "version")))
        throw TenantBackupException(kNewerVersion);

    const Json* beneficiary = member(file, "beneficiaryId");
    // Checks run from the coarsest to the finest, so a file of another kind is reported as not a
    // backup rather than as damaged.
    if (!shape.hasTables || !shape.tablesAreRows || !beneficiary || !beneficiary->is_string()
        || beneficiary->get_ref<const std::string&>().empty())
        throw TenantBackupException(kDamaged);

    // The reader encoded the tables again as it went: the file's order of
    // tables, rows and columns, numbers of their kind (no fraction or
    // exponent: integer), so the writer's text whatever the file's white
    // space. A name given twice has no single reading, so no checksum.
    const Json* sum = member(file, "checksum");
    // The stored checksum is compared as text with the one the reader computed, so uppercase
    // digits fail as well.
    if (shape.repeatedName || !sum || !sum->is_string()
        || QString::fromStdString(sum->get_ref<const std::string&>()) != shape.checksum)
        throw TenantBackupException(kBackupIntegrityText);

    TenantBackup backup;
    backup.beneficiaryId = QString::fromStdString(beneficiary->get_ref<const std::string&>());
    // A missing or null companyName leaves the field unset; any other value that is not a string
    // counts as damage.
    if (const Json* company = member(file, "companyName"); company && !company->is_null()) {
        if (!company->is_string())
            throw TenantBackupException(kDamaged);
        backup.companyName = QString::fromStdString(company->get_ref<const std::string&>());
    }
    // An export time that does not parse is left unset rather than refused.
    if (const Json* exported = member(file, "exportedAt"); exported && exported->is_string()) {
        if (auto at = parseIsoLocal(QString::fromStdString(exported->get_ref<const std::string&>())))
            backup.exportedAt = LocalTimestamp::fromDateTime(*at);
    }
    // The schema version is kept only when it fits an int. The unsigned test comes first, so a
    // value above the int64 range is never read as a wrapped negative.
    if (const Json* schema = member(file, "schemaVersion"); schema && schema->is_number_integer()
        && !(schema->is_number_unsigned() && schema->get<std::uint64_t>() > std::uint64_t(INT_MAX))
        && schema->get<std::int64_t>() >= INT_MIN && schema->get<std::int64_t>() <= INT_MAX)
        backup.schemaVersion = int(schema->get<std::int64_t>());
    // Only the counts are kept, since the rows went to the sink as they were read.
    auto streamed = std::make_shared<StreamedTenantBackup>();
    streamed->counts = std::move(shape.counts);
    backup.streamed = std::move(streamed);
    return backup;
}

} // namespace norvelle
