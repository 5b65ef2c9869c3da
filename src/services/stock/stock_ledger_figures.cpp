#include "services/stock/stock_ledger_figures.h"

#include "services/stock/stock_fifo.h"
#include "services/stock/stock_movement_types.h"

#include <QScopeGuard>

namespace norvelle {

namespace {

QString figuresTableSql(const db::TableBase& table)
{
    return db::quoteIdentifier(table.actualTableName());
}

using ContentVersion = db::SqliteConnection::ContentVersion;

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
    // the check did not see. The content version read inside tells which
    // state the sums hold.
    s.readTransaction([&](db::Session&) {
        figures.holdOrStartOver(s, db);
        figures.addSince(s, db);
    });
    return figures;
}

const RsLedgerFigures* RsLedgerFigures::unlessWarmingUp(db::Session& s, AppDatabase& db)
{
    RsLedgerFigures& figures = s.connection().kept<RsLedgerFigures>();
    const RsLedgerFigures* result = nullptr;
    s.readTransaction([&](db::Session&) {
        db::SqliteConnection& connection = s.connection();
        if (!figures.m_complete || !connection.tracksChanges() || !figures.stillHolds(s, db, connection.contentVersion()))
            return;
        figures.addSince(s, db);
        result = &figures;
    });
    return result;
}

struct RsLedgerFigures::SomeMaterials {
    RsLedgerFigures figures;
    QSet<QString> materials;
    std::optional<ContentVersion> version;
    qint64 dataVersion = 0;
    Mark last;
};

const RsLedgerFigures& RsLedgerFigures::forMaterials(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds)
{
    // Past this many materials the whole ledger is read anyway, faster in
    // the order it is stored than a sum by the engine for each.
    constexpr qsizetype kFewMaterials = 1000;
    if (materialIds.size() > kFewMaterials)
        return current(s, db);
    SomeMaterials& some = s.connection().kept<SomeMaterials>();
    if (const RsLedgerFigures* figures = unlessWarmingUp(s, db)) {
        if (!some.materials.isEmpty())
            some = SomeMaterials{}; // no longer needed
        return *figures;
    }
    try {
        s.readTransaction([&](db::Session&) { holdSome(s, db, some, materialIds); });
    } catch (...) {
        // Cut short, the sums hold some rows or materials and not others
        // (and are not yet marked as brought up to the last row): the next
        // read would add to a part. It sums afresh.
        some = SomeMaterials{};
        throw;
    }
    return some.figures;
}

void RsLedgerFigures::holdSome(db::Session& s, AppDatabase& db, SomeMaterials& some, const QSet<QString>& materialIds)
{
    auto& m = db.localRsMovements();
    const QString table = figuresTableSql(m);
    db::SqliteConnection& connection = s.connection();
    const std::optional<ContentVersion> version =
        connection.tracksChanges() ? std::optional(connection.contentVersion()) : std::nullopt;
    const qint64 dataVersion = connection.dataVersion();
    bool holds = version && version == some.version && dataVersion == some.dataVersion;
    if (holds && some.last.rowId > 0) {
        holds = false;
        connection.forEachRow(QLatin1String("SELECT ") + m.id.qualifiedSql() + QLatin1String(" FROM ") + table
                                  + QLatin1String(" WHERE rowid = ?"),
                              {some.last.rowId},
                              [&](const db::SqliteConnection::RowView& row) { holds = row.text(0) == some.last.id; });
    }
    if (!holds)
        some = SomeMaterials{};
    some.version = version;
    some.dataVersion = dataVersion;
    if (!some.materials.isEmpty()) {
        some.figures.m_lastRowId = some.last.rowId;
        some.figures.addSince(s, db, std::nullopt, &some.materials);
    }
    QSet<QString> missing = materialIds;
    missing.subtract(some.materials);
    if (!missing.isEmpty()) {
        some.figures.addMaterials(s, db, missing);
        some.materials.unite(missing);
    }
    // The sums just made hold every movement written so far: the next read
    // goes on from the last one.
    some.last = {};
    connection.forEachRow(QLatin1String("SELECT rowid, ") + m.id.qualifiedSql() + QLatin1String(" FROM ") + table
                              + QLatin1String(" ORDER BY rowid DESC LIMIT 1"),
                          {}, [&](const db::SqliteConnection::RowView& row) {
                              some.last = {row.integer(0), row.text(1).toByteArray()};
                          });
}

bool RsLedgerFigures::warmUp(db::Session& s, AppDatabase& db, qint64 rows)
{
    if (!s.connection().tracksChanges())
        return true; // nothing would be kept
    RsLedgerFigures& figures = s.connection().kept<RsLedgerFigures>();
    bool done = false;
    s.readTransaction([&](db::Session&) {
        figures.holdOrStartOver(s, db);
        done = figures.addSince(s, db, rows);
    });
    return done;
}

void RsLedgerFigures::holdOrStartOver(db::Session& s, AppDatabase& db)
{
    db::SqliteConnection& connection = s.connection();
    // Without tracked changes nothing tells later whether they still hold.
    const bool tracked = connection.tracksChanges();
    const ContentVersion version = tracked ? connection.contentVersion() : ContentVersion{};
    if (tracked && stillHolds(s, db, version))
        return;
    m_materials.clear();
    m_complete = false;
    m_lastRowId = 0;
    m_lastOfTenant.clear();
    m_summed = tracked;
    m_version = version;
}

bool RsLedgerFigures::stillHolds(db::Session& s, AppDatabase& db, const ContentVersion& version)
{
    if (!m_summed || m_version != version)
        return false;
    // A rollback takes away the rows appended meanwhile, the last one summed
    // among them; so does a tenant's replacement that the file's count did
    // not see (its triggers dropped by an outside tool). Rows only appended
    // since leave every one where it was.
    auto& m = db.localRsMovements();
    const QString sql = QLatin1String("SELECT ") + m.id.qualifiedSql() + QLatin1String(", ")
                        + m.beneficiaryId.qualifiedSql() + QLatin1String(" FROM ") + figuresTableSql(m)
                        + QLatin1String(" WHERE rowid = ?");
    for (auto last = m_lastOfTenant.cbegin(); last != m_lastOfTenant.cend(); ++last) {
        bool same = false;
        s.connection().forEachRow(sql, {last->rowId}, [&](const db::SqliteConnection::RowView& row) {
            same = row.text(0) == last->id && row.text(1) == last.key();
        });
        if (!same)
            return false;
    }
    return true;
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
           + QLatin1String(", ") + m.referenceType.qualifiedSql() + QLatin1String(", ") + m.referenceId.qualifiedSql()
           + QLatin1String(", ") + m.id.qualifiedSql();
}

// The rows FIFO and the average must see one by one: every movement but
// sales that took and returns that gave back, which are summed. The text is
// the condition of the ledger's partial index by material, word for word,
// so that the engine reads them from it.
const QLatin1String kFiguresFewRows("NOT ((movement_type = 'SALE_THEORETICAL' AND quantity <= 0) OR "
                                    "(movement_type = 'RETURN' AND quantity >= 0))");

} // namespace

void RsLedgerFigures::file(const db::SqliteConnection::RowView& row)
{
    static const QByteArray purchaseType = RsMovementType::purchase.toLatin1();
    static const QByteArray adjustmentOut = RsMovementType::adjustmentOut.toLatin1();
    static const QByteArray purchaseReference = RsReferenceType::purchase.toLatin1();
    static const QByteArray voidReference = RsReferenceType::purchaseVoid.toLatin1();
    Material& material = materialOf(row.text(0));
    const QByteArrayView tenant = row.text(1);
    const QByteArrayView type = row.text(4);
    const double quantity = row.real(3);
    const std::optional<double> unitCost = row.isNull(7) ? std::nullopt : std::optional(row.real(7));
    // A reference counts only when both its type and its id are there.
    const bool referenced = !row.isNull(8) && !row.isNull(9);
    const QByteArrayView referenceType = referenced ? row.text(8) : QByteArrayView();
    const QByteArrayView referenceId = referenced ? row.text(9) : QByteArrayView();

    Place& place = placeOf(material, tenant, row.text(2));
    const bool purchaseLine = type == purchaseType && quantity > 0.0 && unitCost;
    const bool purchaseVoid = type == adjustmentOut && referenceType == voidReference;
    if (purchaseLine || purchaseVoid) {
        RsAveragingEntry entry;
        entry.tenant = place.tenant; // shared, not one more copy per entry
        for (const Place& other : material.places) {
            entry.allBefore += other.quantity;
            if (other.tenant == entry.tenant)
                entry.tenantBefore += other.quantity;
        }
        entry.quantity = quantity;
        entry.unitCost = purchaseLine ? *unitCost : 0.0;
        entry.isVoid = purchaseVoid;
        if (purchaseVoid || referenceType == purchaseReference)
            entry.purchaseId = QString::fromUtf8(referenceId);
        material.averaging.push_back(std::move(entry));
    }
    place.quantity += quantity;
    ++place.movements;
    material.addFifo(type, row.integer(5), row.integer(6), quantity, unitCost, referenceType, referenceId);
    m_lastRowId = row.integer(6);
    Mark& last = m_lastOfTenant[tenant.toByteArray()];
    last.rowId = m_lastRowId;
    last.id = row.text(10).toByteArray();
}

bool RsLedgerFigures::addSince(db::Session& s, AppDatabase& db, std::optional<qint64> limit, const QSet<QString>* only)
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
        if (!only || only->contains(QString::fromUtf8(row.text(0))))
            file(row);
        ++filed;
    });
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
    QString inList = QLatin1String(" IN (");
    std::vector<db::SqlValue> ids;
    for (const QString& id : materialIds) {
        inList += ids.empty() ? QLatin1String("?") : QLatin1String(", ?");
        ids.emplace_back(id);
    }
    inList += QLatin1Char(')');

    // On hand per tenant and warehouse, summed by the engine from the
    // quantities' index, which leads with the tenant, then the material, then
    // the warehouse: one material of one tenant at a time, so the sums come
    // out in the index's order without a sort of its entries. The tenants of
    // the ledger are found by stepping from one to the next through the
    // index. FIFO takes a material's movements of every tenant.
    std::vector<QByteArray> tenants;
    s.connection().forEachRow(QLatin1String("WITH RECURSIVE figures_tenants(tenant) AS (SELECT min(") + tenant
                                  + QLatin1String(") FROM ") + table + QLatin1String(" UNION ALL SELECT (SELECT min(")
                                  + tenant + QLatin1String(") FROM ") + table + QLatin1String(" WHERE ") + tenant
                                  + QLatin1String(" > figures_tenants.tenant) FROM figures_tenants WHERE tenant IS NOT "
                                                  "NULL) SELECT tenant FROM figures_tenants WHERE tenant IS NOT NULL"),
                              {}, [&](const db::SqliteConnection::RowView& row) {
                                  tenants.push_back(row.text(0).toByteArray());
                              });
    const QString sums = QLatin1String("SELECT ") + m.warehouseId.qualifiedSql() + QLatin1String(", total(")
                         + m.quantity.qualifiedSql() + QLatin1String("), count(*) FROM ") + table
                         + QLatin1String(" WHERE ") + tenant + QLatin1String(" = ? AND ") + m.materialId.qualifiedSql()
                         + QLatin1String(" = ? GROUP BY ") + m.warehouseId.qualifiedSql();
    QHash<QByteArray, double> summed; // by material: every movement
    // A cold sum touches each page of a staple's index once: copying a page
    // into the cache costs less than mapping it for the first time (about
    // 0.3 s a million movements here), and nothing else reads these pages
    // again soon. The map serves the reads that come back.
    db::SqliteConnection& connection = s.connection();
    connection.setFileMapped(false);
    const auto mapAgain = qScopeGuard([&connection] { connection.setFileMapped(true); });
    for (const QByteArray& tenantId : tenants) {
        for (const QString& id : materialIds) {
            const QByteArray materialId = id.toUtf8();
            s.connection().forEachRow(sums, {QString::fromUtf8(tenantId), id},
                                      [&](const db::SqliteConnection::RowView& row) {
                                          Material& material = materialOf(materialId);
                                          Place& place = placeOf(material, tenantId, row.text(0));
                                          place.quantity += row.real(1);
                                          place.movements += row.integer(2);
                                          summed[materialId] += row.real(1);
                                      });
        }
    }

    // The few rows FIFO tells apart, one by one in the order written; what
    // is left of the sum is what sales took less what returns gave back.
    QHash<QByteArray, double> apart;
    s.connection().forEachRow(figuresMovementsSql(db) + QLatin1String(" FROM ") + table + QLatin1String(" WHERE ")
                                  + m.materialId.qualifiedSql() + inList + QLatin1String(" AND ") + kFiguresFewRows
                                  + QLatin1String(" ORDER BY ") + table + QLatin1String(".rowid"),
                              ids, [&](const db::SqliteConnection::RowView& row) {
                                  Material& material = materialOf(row.text(0));
                                  const bool referenced = !row.isNull(8) && !row.isNull(9);
                                  material.addFifo(row.text(4), row.integer(5), row.integer(6), row.real(3),
                                                   row.isNull(7) ? std::nullopt : std::optional(row.real(7)),
                                                   referenced ? row.text(8) : QByteArrayView(),
                                                   referenced ? row.text(9) : QByteArrayView());
                                  apart[row.text(0).toByteArray()] += row.real(3);
                              });
    for (auto total = summed.cbegin(); total != summed.cend(); ++total)
        m_materials[total.key()].consumed -= total.value() - apart.value(total.key());
}

} // namespace norvelle
