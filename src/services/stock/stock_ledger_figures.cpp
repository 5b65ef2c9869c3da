#include "services/stock/stock_ledger_figures.h"

#include "services/stock/stock_fifo.h"
#include "services/stock/stock_movement_types.h"

namespace norvelle {

namespace {

QString figuresTableSql(const db::TableBase& table)
{
    return db::quoteIdentifier(table.actualTableName());
}

// The columns FIFO files a movement by, in the order fileFifo reads them.
template <typename Movements>
QString figuresFifoColumns(const Movements& m)
{
    return QLatin1String("SELECT ") + m.materialId.qualifiedSql() + QLatin1String(", ") + m.movementType.qualifiedSql()
           + QLatin1String(", ") + m.movementDate.qualifiedSql() + QLatin1String(", rowid, ")
           + m.quantity.qualifiedSql() + QLatin1String(", ") + m.unitCost.qualifiedSql() + QLatin1String(", ")
           + m.referenceType.qualifiedSql() + QLatin1String(", ") + m.referenceId.qualifiedSql();
}

void fileFifo(RsLedgerFigures::Material& material, const db::SqliteConnection::RowView& row)
{
    // A reference counts only when both its type and its id are there.
    const bool referenced = !row.isNull(6) && !row.isNull(7);
    material.addFifo(row.text(1), row.integer(2), row.integer(3), row.real(4),
                     row.isNull(5) ? std::nullopt : std::optional(row.real(5)),
                     referenced ? row.text(6) : QByteArrayView(), referenced ? row.text(7) : QByteArrayView());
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
        if (type != adjustmentOut)
            consumed -= quantity;
        else if (referenceType == voidReference)
            voids.emplace_back(QString::fromUtf8(referenceId), -quantity);
        else
            adjustedOut -= quantity;
        break;
    case RsFifoRole::Return:
        if (quantity > 0.0)
            returned += quantity;
        break;
    case RsFifoRole::Other: break;
    }
}

const RsLedgerFigures* RsLedgerFigures::current(db::Session& s, AppDatabase& db)
{
    auto& m = db.localRsMovements();
    const QByteArray table = m.actualTableName().toUtf8();
    const std::optional<quint64> rewrites = s.connection().rewritesOf(table);
    if (!rewrites)
        return nullptr;
    RsLedgerFigures& figures = s.connection().kept<RsLedgerFigures>();
    const qint64 dataVersion = s.connection().dataVersion();
    if (!figures.stillHolds(s, db, *rewrites, dataVersion)) {
        figures.m_summed = false;
        figures.sumAll(s, db);
        // Another connection that wrote meanwhile leaves sums that may have
        // missed its rows: they count for nothing then.
        if (s.connection().dataVersion() != dataVersion)
            return nullptr;
        figures.m_summed = true;
        figures.m_rewrites = *rewrites;
        figures.m_dataVersion = dataVersion;
        return &figures;
    }
    figures.addSince(s, db);
    return &figures;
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
    const auto found = m_materials.constFind(materialId);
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

void RsLedgerFigures::sumAll(db::Session& s, AppDatabase& db)
{
    auto& m = db.localRsMovements();
    const QString table = figuresTableSql(m);
    m_materials.clear();
    m_lastRowId = 0;
    m_lastId.clear();
    s.connection().forEachRow(QLatin1String("SELECT rowid, ") + m.id.qualifiedSql() + QLatin1String(" FROM ") + table
                                  + QLatin1String(" ORDER BY rowid DESC LIMIT 1"),
                              {}, [&](const db::SqliteConnection::RowView& row) {
                                  m_lastRowId = row.integer(0);
                                  m_lastId = row.text(1).toByteArray();
                              });
    // Grouped the way the on-hand index orders them, which the sums then
    // read alone.
    s.connection().forEachRow(
        QLatin1String("SELECT ") + m.beneficiaryId.qualifiedSql() + QLatin1String(", ") + m.materialId.qualifiedSql()
            + QLatin1String(", ") + m.warehouseId.qualifiedSql() + QLatin1String(", TOTAL(") + m.quantity.qualifiedSql()
            + QLatin1String("), COUNT(*) FROM ") + table + QLatin1String(" GROUP BY ") + m.beneficiaryId.qualifiedSql()
            + QLatin1String(", ") + m.materialId.qualifiedSql() + QLatin1String(", ") + m.warehouseId.qualifiedSql(),
        {}, [&](const db::SqliteConnection::RowView& row) {
            Material& material = m_materials[QString::fromUtf8(row.text(1))];
            material.places.push_back({QString::fromUtf8(row.text(0)), QString::fromUtf8(row.text(2)), row.real(3),
                                       row.integer(4)});
        });
    // By type and material, from the type index alone, as FIFO sums them.
    namespace T = RsMovementType;
    const QString summed = QLatin1String("SELECT ") + m.materialId.qualifiedSql() + QLatin1String(", TOTAL(")
                           + m.quantity.qualifiedSql() + QLatin1String(") FROM ") + table + QLatin1String(" WHERE ");
    const QString byTypeAndMaterial = QLatin1String(" GROUP BY ") + m.movementType.qualifiedSql() + QLatin1String(", ")
                                      + m.materialId.qualifiedSql();
    const db::Expr consumption =
        m.movementType.isIn({T::saleTheoretical, T::waste, T::countAdjustment, T::productionConsumption})
        && m.quantity.isSmallerThan(0.0);
    s.connection().forEachRow(summed + consumption.sql + byTypeAndMaterial, consumption.params,
                              [&](const db::SqliteConnection::RowView& row) {
                                  m_materials[QString::fromUtf8(row.text(0))].consumed -= row.real(1);
                              });
    const db::Expr returns = m.movementType.isIn({T::saleReturn}) && m.quantity.isBiggerThan(0.0);
    s.connection().forEachRow(summed + returns.sql + byTypeAndMaterial, returns.params,
                              [&](const db::SqliteConnection::RowView& row) {
                                  m_materials[QString::fromUtf8(row.text(0))].returned += row.real(1);
                              });
    // The lots and the outgoing adjustments one by one: the type index finds
    // them, and the rows are visited in the table's own order, which reads
    // each page once.
    const db::Expr oneByOne = (m.movementType.isIn({T::purchase, T::adjustmentIn, T::production})
                               && m.quantity.isBiggerThan(0.0) && m.unitCost.isNotNull())
                              || (m.movementType.isIn({T::adjustmentOut}) && m.quantity.isSmallerThan(0.0));
    s.connection().forEachRow(figuresFifoColumns(m) + QLatin1String(" FROM ") + table
                                  + QLatin1String(" WHERE rowid IN (SELECT rowid FROM ") + table
                                  + QLatin1String(" WHERE ") + oneByOne.sql + QLatin1String(") ORDER BY rowid"),
                              oneByOne.params, [&](const db::SqliteConnection::RowView& row) {
                                  fileFifo(m_materials[QString::fromUtf8(row.text(0))], row);
                              });
}

void RsLedgerFigures::addSince(db::Session& s, AppDatabase& db)
{
    auto& m = db.localRsMovements();
    s.connection().forEachRow(
        figuresFifoColumns(m) + QLatin1String(", ") + m.beneficiaryId.qualifiedSql() + QLatin1String(", ")
            + m.warehouseId.qualifiedSql() + QLatin1String(", ") + m.id.qualifiedSql() + QLatin1String(" FROM ")
            + figuresTableSql(m) + QLatin1String(" WHERE rowid > ? ORDER BY rowid"),
        {m_lastRowId}, [&](const db::SqliteConnection::RowView& row) {
            m_lastRowId = row.integer(3);
            m_lastId = row.text(10).toByteArray();
            Material& material = m_materials[QString::fromUtf8(row.text(0))];
            Place& place = placeOf(material, row.text(8), row.text(9));
            place.quantity += row.real(4);
            ++place.movements;
            fileFifo(material, row);
        });
}

} // namespace norvelle
