#include "services/stock/stock_ledger_figures.h"

#include "services/stock/stock_fifo.h"
#include "services/stock/stock_movement_types.h"

namespace norvelle {

namespace {

QString figuresTableSql(const db::TableBase& table)
{
    return db::quoteIdentifier(table.actualTableName());
}

// Runs the reads in one read transaction, or in the caller's when one is
// open. Only reads: it takes no write lock, so other programs' reads go on.
template <typename Reads>
void readOneState(db::Session& s, Reads reads)
{
    db::SqliteConnection& connection = s.connection();
    if (connection.inTransaction()) {
        reads();
        return;
    }
    connection.execute(QStringLiteral("BEGIN DEFERRED"));
    try {
        reads();
    } catch (...) {
        // The read's own error is what the caller needs.
        try {
            if (connection.inTransaction())
                connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const db::DatabaseError&) {
        }
        throw;
    }
    connection.execute(QStringLiteral("COMMIT"));
}

} // namespace

void RsLedgerFigures::Material::addFifo(QByteArrayView type, qint64 date, qint64 rowId, double quantity,
                                        std::optional<double> unitCost, QByteArrayView referenceType,
                                        QByteArrayView referenceId)
{
    static const QByteArray adjustmentOut = RsMovementType::adjustmentOut.toLatin1();
    static const QByteArray purchaseReference = RsReferenceType::purchase.toLatin1();
    static const QByteArray voidReference = RsReferenceType::purchaseVoid.toLatin1();
    switch (rsFifoRoleOf(type)) {
    case RsFifoRole::Lot:
        if (quantity > 0.0 && unitCost)
            lots.push_back({date, rowId,
                            {quantity, *unitCost,
                             referenceType == purchaseReference ? QString::fromUtf8(referenceId) : QString()}});
        break;
    case RsFifoRole::Consumption:
        if (quantity >= 0.0)
            break;
        if (type == adjustmentOut && referenceType == voidReference)
            voids.emplace_back(QString::fromUtf8(referenceId), -quantity);
        else
            consumed -= quantity;
        break;
    case RsFifoRole::Return:
        if (quantity > 0.0)
            returned += quantity;
        break;
    case RsFifoRole::Other: break;
    }
}

const RsLedgerFigures& RsLedgerFigures::current(db::Session& s, AppDatabase& db)
{
    RsLedgerFigures& figures = s.connection().kept<RsLedgerFigures>();
    // The check and what it leads to read one state of the file: another
    // connection's commit between them would have rows added past a change
    // the check did not see. The data version read inside tells which
    // commits the sums hold.
    readOneState(s, [&] {
        figures.holdOrStartOver(s, db);
        figures.addSince(s, db);
    });
    return figures;
}

const RsLedgerFigures* RsLedgerFigures::unlessWarmingUp(db::Session& s, AppDatabase& db)
{
    auto& m = db.localRsMovements();
    RsLedgerFigures& figures = s.connection().kept<RsLedgerFigures>();
    const RsLedgerFigures* result = nullptr;
    readOneState(s, [&] {
        const std::optional<quint64> rewrites = s.connection().rewritesOf(m.actualTableName().toUtf8());
        if (!figures.m_complete || !rewrites || !figures.stillHolds(s, db, *rewrites, s.connection().dataVersion()))
            return;
        figures.addSince(s, db);
        result = &figures;
    });
    return result;
}

const RsLedgerFigures& RsLedgerFigures::forMaterials(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds,
                                                     RsLedgerFigures& cold)
{
    // Past this many materials the whole ledger is read anyway, faster in
    // the order it is stored than through the index.
    constexpr qsizetype kFewMaterials = 100;
    if (materialIds.size() > kFewMaterials)
        return current(s, db);
    if (const RsLedgerFigures* figures = unlessWarmingUp(s, db))
        return *figures;
    cold.addMaterials(s, db, materialIds);
    return cold;
}

bool RsLedgerFigures::warmUp(db::Session& s, AppDatabase& db, qint64 rows)
{
    auto& m = db.localRsMovements();
    if (!s.connection().rewritesOf(m.actualTableName().toUtf8()))
        return true; // nothing would be kept
    RsLedgerFigures& figures = s.connection().kept<RsLedgerFigures>();
    bool done = false;
    readOneState(s, [&] {
        figures.holdOrStartOver(s, db);
        done = figures.addSince(s, db, rows);
    });
    return done;
}

void RsLedgerFigures::holdOrStartOver(db::Session& s, AppDatabase& db)
{
    auto& m = db.localRsMovements();
    const std::optional<quint64> rewrites = s.connection().rewritesOf(m.actualTableName().toUtf8());
    const qint64 dataVersion = s.connection().dataVersion();
    if (rewrites && stillHolds(s, db, *rewrites, dataVersion))
        return;
    m_materials.clear();
    m_complete = false;
    m_lastRowId = 0;
    m_lastId.clear();
    // Without tracked changes nothing tells later whether they still hold.
    m_summed = rewrites.has_value();
    m_rewrites = rewrites.value_or(0);
    m_dataVersion = dataVersion;
}

bool RsLedgerFigures::stillHolds(db::Session& s, AppDatabase& db, quint64 rewrites, qint64 dataVersion)
{
    if (!m_summed || m_rewrites != rewrites || m_dataVersion != dataVersion)
        return false;
    if (m_lastRowId == 0)
        return true;
    // An emptied table escapes the engine's change hook; its last row goes
    // with it.
    auto& m = db.localRsMovements();
    bool same = false;
    s.connection().forEachRow(QLatin1String("SELECT ") + m.id.qualifiedSql() + QLatin1String(" FROM ")
                                  + figuresTableSql(m) + QLatin1String(" WHERE rowid = ?"),
                              {m_lastRowId}, [&](const db::SqliteConnection::RowView& row) { same = row.text(0) == m_lastId; });
    return same;
}

const RsLedgerFigures::Material* RsLedgerFigures::of(const QString& materialId) const
{
    const auto found = m_materials.constFind(materialId.toUtf8());
    return found == m_materials.cend() ? nullptr : &*found;
}

RsLedgerFigures::Place& RsLedgerFigures::placeOf(Material& material, QByteArrayView tenant, QByteArrayView warehouseId)
{
    for (Place& place : material.places) {
        if (QAnyStringView::equal(place.warehouseId, QUtf8StringView(warehouseId))
            && QAnyStringView::equal(place.tenant, QUtf8StringView(tenant)))
            return place;
    }
    material.places.push_back({QString::fromUtf8(tenant), QString::fromUtf8(warehouseId), 0.0, 0});
    return material.places.back();
}

RsLedgerFigures::Material& RsLedgerFigures::materialOf(QByteArrayView materialId)
{
    // Looked up by the row's own bytes: the first sum meets millions of rows
    // and only some thousands of materials.
    const auto found = m_materials.find(QByteArray::fromRawData(materialId.data(), materialId.size()));
    if (found != m_materials.end())
        return *found;
    return m_materials[materialId.toByteArray()];
}

namespace {

QString figuresMovementsSql(AppDatabase& db)
{
    auto& m = db.localRsMovements();
    return QLatin1String("SELECT ") + m.materialId.qualifiedSql() + QLatin1String(", ") + m.beneficiaryId.qualifiedSql()
           + QLatin1String(", ") + m.warehouseId.qualifiedSql() + QLatin1String(", ") + m.quantity.qualifiedSql()
           + QLatin1String(", ") + m.movementType.qualifiedSql() + QLatin1String(", ") + m.movementDate.qualifiedSql()
           + QLatin1String(", ") + figuresTableSql(m) + QLatin1String(".rowid, ") + m.unitCost.qualifiedSql()
           + QLatin1String(", ") + m.referenceType.qualifiedSql() + QLatin1String(", ") + m.referenceId.qualifiedSql();
}

} // namespace

void RsLedgerFigures::file(const db::SqliteConnection::RowView& row)
{
    Material& material = materialOf(row.text(0));
    Place& place = placeOf(material, row.text(1), row.text(2));
    const double quantity = row.real(3);
    place.quantity += quantity;
    ++place.movements;
    // A reference counts only when both its type and its id are there.
    const bool referenced = !row.isNull(8) && !row.isNull(9);
    material.addFifo(row.text(4), row.integer(5), row.integer(6), quantity,
                     row.isNull(7) ? std::nullopt : std::optional(row.real(7)),
                     referenced ? row.text(8) : QByteArrayView(), referenced ? row.text(9) : QByteArrayView());
    m_lastRowId = row.integer(6);
}

bool RsLedgerFigures::addSince(db::Session& s, AppDatabase& db, std::optional<qint64> limit)
{
    auto& m = db.localRsMovements();
    const QString table = figuresTableSql(m);
    const qint64 after = m_lastRowId;
    QString sql = figuresMovementsSql(db) + QLatin1String(" FROM ") + table + QLatin1String(" WHERE rowid > ? ORDER BY rowid");
    std::vector<db::SqlValue> params{after};
    if (limit) {
        sql += QLatin1String(" LIMIT ?");
        params.emplace_back(*limit);
    }
    qint64 filed = 0;
    s.connection().forEachRow(sql, params, [&](const db::SqliteConnection::RowView& row) {
        file(row);
        ++filed;
    });
    if (m_lastRowId != after) {
        s.connection().forEachRow(QLatin1String("SELECT ") + m.id.qualifiedSql() + QLatin1String(" FROM ") + table
                                      + QLatin1String(" WHERE rowid = ?"),
                                  {m_lastRowId}, [&](const db::SqliteConnection::RowView& row) {
                                      m_lastId = row.text(0).toByteArray();
                                  });
    }
    const bool done = !limit || filed < *limit;
    m_complete = m_complete || done;
    return done;
}

void RsLedgerFigures::addMaterials(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds)
{
    if (materialIds.isEmpty())
        return;
    auto& m = db.localRsMovements();
    const QString table = figuresTableSql(m);
    const QString tenant = m.beneficiaryId.qualifiedSql();
    // The ledger's index leads with the tenant, then the material: each
    // tenant of the ledger, found by stepping from one to the next through
    // the index, is looked up with the materials. FIFO takes a material's
    // movements of every tenant.
    QString sql = QLatin1String("WITH RECURSIVE figures_tenants(tenant) AS (SELECT min(") + tenant
                  + QLatin1String(") FROM ") + table + QLatin1String(" UNION ALL SELECT (SELECT min(") + tenant
                  + QLatin1String(") FROM ") + table + QLatin1String(" WHERE ") + tenant
                  + QLatin1String(" > figures_tenants.tenant) FROM figures_tenants WHERE tenant IS NOT NULL) ")
                  + figuresMovementsSql(db) + QLatin1String(" FROM figures_tenants CROSS JOIN ") + table
                  + QLatin1String(" ON ") + tenant + QLatin1String(" = figures_tenants.tenant WHERE ")
                  + m.materialId.qualifiedSql() + QLatin1String(" IN (");
    std::vector<db::SqlValue> params;
    for (const QString& id : materialIds) {
        sql += params.empty() ? QLatin1String("?") : QLatin1String(", ?");
        params.emplace_back(id);
    }
    sql += QLatin1String(") ORDER BY ") + table + QLatin1String(".rowid");
    s.connection().forEachRow(sql, params, [&](const db::SqliteConnection::RowView& row) { file(row); });
}

} // namespace norvelle
