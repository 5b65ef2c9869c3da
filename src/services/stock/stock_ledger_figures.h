#pragma once

#include "database/app_database.h"
#include "services/stock/stock_fifo.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace norvelle {

// Running sums of the stock ledger, kept with the database connection, so
// that a stock figure costs the same on the first day and after years of
// sales: the on-hand quantity of every material per tenant and warehouse,
// what FIFO counts as consumed and given back per material, and what a
// purchase void needs to average the material's purchases again.
//
// Movements are only ever appended, by this program or by another one on
// the same file. Once summed, the figures are brought up to date by adding
// the movements written after the last one summed, for as long as the
// file's content version stands (no program updated or deleted a movement
// or replaced content since, and no level of this connection that rewrote
// followed rows was rolled back) and every tenant's last movement summed is
// still there under its id and tenant (a rollback takes away rows appended
// meanwhile); otherwise they are summed again from the whole ledger at the
// next read. The first sum can be done ahead of need in steps (warmUp):
// the figures then hold the movements up to the last one filed, and the
// next step or read goes on from there.
// A purchase line or a purchase void of a material as the weighted average
// replays them: the material's stock just before it, of its tenant and of
// every tenant together.
struct RsAveragingEntry {
    QString tenant;
    double tenantBefore = 0.0;
    double allBefore = 0.0;
    double quantity = 0.0;  // signed, as written
    double unitCost = 0.0;  // a purchase line's
    QString purchaseId;     // empty for a purchase line nothing can void
    bool isVoid = false;
};

class RsLedgerFigures {
public:
    // The movements of one material for one tenant in one warehouse.
    struct Place {
        QString tenant;
        QString warehouseId;
        double quantity = 0.0; // signed sum
        qint64 movements = 0;
    };
    struct Material {
        std::vector<Place> places;
        // FIFO: what sales, waste, counts, production and outgoing
        // adjustments took (negative movements of those types, as a positive
        // amount), and what "RETURN" movements gave back. A purchase void is
        // kept apart: it takes its own purchase's lot.
        double consumed = 0.0;
        double returned = 0.0;
        std::vector<std::pair<QString, double>> voids; // purchase id, quantity taken back
        std::vector<RsFifoDatedLot> lots;               // in the order written
        // The purchase lines and purchase voids, in the order written, each
        // with the stock the material had just before it.
        std::vector<RsAveragingEntry> averaging;
        // Files one movement's FIFO part (lots, consumption, returns, voids).
        void addFifo(QByteArrayView type, qint64 date, qint64 rowId, double quantity, std::optional<double> unitCost,
                     QByteArrayView referenceType, QByteArrayView referenceId);
    };

    // The figures as the ledger stands in this session. A connection that
    // does not track its changes has them summed again at every call.
    static const RsLedgerFigures& current(db::Session& s, AppDatabase& db);
    // The running figures brought up to date, once they have been summed to
    // the end of the ledger; none while the first sum is under way (or not
    // started), or when they no longer hold and would be summed again.
    static const RsLedgerFigures* unlessWarmingUp(db::Session& s, AppDatabase& db);
    // Figures holding at least these materials as the ledger stands: the
    // running figures unless they are still being summed, else figures of
    // some materials only, summed by the engine from the ledger's indexes
    // (see addMaterials) and kept with the connection until the running
    // figures are summed: a material's sum is made once, and later reads add
    // the rows written since; a sum that fails part-way leaves none of them
    // behind. A reader of a few materials (the till's stock check, the unit
    // costs of a sale's materials) never waits for the whole ledger's sum.
    // Such figures hold no averaging entries.
    static const RsLedgerFigures& forMaterials(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds);
    // One step of summing the ledger ahead of need: adds at most `rows`
    // movements to the running figures (starting afresh when they no longer
    // hold). True once they are up to date.
    static bool warmUp(db::Session& s, AppDatabase& db, qint64 rows);
    // Movements a step of the warm-up adds: some tens of milliseconds of the
    // worker, which a till's job may be queued behind.
    static constexpr qint64 kWarmUpRows = 10000;

    // The material's figures; null when it has no movement.
    const Material* of(const QString& materialId) const;
    // Keyed by the material id's UTF-8 text, as the ledger's rows hold it.
    const QHash<QByteArray, Material>& materials() const { return m_materials; }

private:
    // A tenant's last movement summed.
    struct Mark {
        qint64 rowId = 0;
        QByteArray id;
    };
    // The figures of some materials, kept with the connection while the
    // running figures are summed. They hold while the content version
    // stands, no other program committed, and the last movement is the one
    // they were brought up to: short-lived, they need no more.
    struct SomeMaterials;
    // Brings the kept figures of some materials up to date and adds the
    // materials they lack.
    static void holdSome(db::Session& s, AppDatabase& db, SomeMaterials& some, const QSet<QString>& materialIds);

    bool stillHolds(db::Session& s, AppDatabase& db, const db::SqliteConnection::ContentVersion& version);
    // Makes the figures hold again, from nothing, when they no longer do.
    void holdOrStartOver(db::Session& s, AppDatabase& db);
    // Files the movements past the last one filed, in the order written, at
    // most `limit` of them (those of `only` when given); true when none is left.
    bool addSince(db::Session& s, AppDatabase& db, std::optional<qint64> limit = std::nullopt,
                  const QSet<QString>* only = nullptr);
    // Sums the materials' movements without bringing any of them out of the
    // engine but the few FIFO tells apart (see the partial index of the
    // ledger): on hand per tenant and warehouse from the quantities' index,
    // and what sales took and returns gave back as the rest of that sum.
    void addMaterials(db::Session& s, AppDatabase& db, const QSet<QString>& materialIds);
    void file(const db::SqliteConnection::RowView& row);
    Place& placeOf(Material& material, QByteArrayView tenant, QByteArrayView warehouseId);
    Material& materialOf(QByteArrayView materialId);

    bool m_summed = false;
    bool m_complete = false; // summed to the end of the ledger once since starting over
    db::SqliteConnection::ContentVersion m_version; // the content's when last brought up to date
    qint64 m_lastRowId = 0;  // the last movement summed, 0 for none
    QHash<QByteArray, Mark> m_lastOfTenant;
    QHash<QByteArray, Material> m_materials;
};

} // namespace norvelle
