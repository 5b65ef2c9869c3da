#include "services/stock/ledger_rows_read.h"
#include "services/stock/stock_fixture.h"

#include "services/stock/stock_ledger.h"
#include "services/stock/stock_ledger_figures.h"

#include <QFile>
#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using LedgerFiguresTest = StockFixture;

// What a fresh connection, summing the whole ledger, reads: the figures
// kept up to date on the first connection must read the same.
struct FiguresReading {
    RsStockMap all;
    RsStockMap w1;
    RsStockMap otherTenant;
    std::optional<double> m1Cost;
    std::optional<double> m2Cost;

    bool operator==(const FiguresReading&) const = default;
};

void PrintTo(const FiguresReading& r, std::ostream* out)
{
    const auto map = [](const RsStockMap& m) {
        QStringList parts;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            parts.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
        parts.sort();
        return parts.join(QLatin1Char(' ')).toStdString();
    };
    const auto cost = [](const std::optional<double>& c) { return c ? std::to_string(*c) : std::string("none"); };
    *out << "all {" << map(r.all) << "} w1 {" << map(r.w1) << "} t2 {" << map(r.otherTenant) << "} m1 "
         << cost(r.m1Cost) << " m2 " << cost(r.m2Cost);
}

} // namespace

// The running figures behind stock on hand and FIFO costs follow every
// change of the ledger: appended movements are added, another connection's
// too, and whatever else changes it (a rolled-back transaction or level, a
// deleted or edited row, here or in another program, another program
// replacing a tenant's rows) has them summed again.
TEST_F(LedgerFiguresTest, RunningFiguresMatchAFreshSumAfterEveryChange)
{
    namespace T = RsMovementType;
    prefs->setString(u"rs_costing_method"_qs, u"FIFO"_qs);
    material(u"m1"_qs, 9.0);
    material(u"m2"_qs, 9.0);
    const QDateTime day = stockMoment();
    const QDateTime farAhead = day.addYears(50);

    const auto read = [&](const std::shared_ptr<AppDatabase>& on) {
        const auto restaurant = std::make_shared<RestaurantService>(on, prefs, kStockTenant, nullptr, clock);
        const auto other = std::make_shared<RestaurantService>(on, prefs, kStockOtherTenant, nullptr, clock);
        return FiguresReading{await(restaurant->stockMap()), await(restaurant->stockMap({u"w1"_qs})),
                              await(other->stockMap()), await(restaurant->currentUnitCost(u"m1"_qs)),
                              await(restaurant->currentUnitCost(u"m2"_qs))};
    };
    // A past date sums the ledger itself, so it tells what the figures must be.
    const auto summedDirectly = [&] {
        EXPECT_EQ(await(service()->stockMap({{}, farAhead})), await(service()->stockMap()));
        return read(std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("stock.db"))));
    };
    const auto movement = [&](const QString& id, const QString& type, double quantity, std::optional<double> cost,
                              const QString& material, const QString& warehouse, const QString& tenant) {
        auto row = LocalRsMovementsCompanion::insert(id, material, warehouse, type, quantity, day);
        row.beneficiaryId = tenant;
        row.unitCost = cost;
        return row;
    };

    move({T::purchase, 10, 2.0});
    move({T::purchase, 10, 3.0});
    move({T::purchase, 5, 4.0, u"w2"_qs, day, {}, {}, kStockTenant, u"m2"_qs});
    ASSERT_EQ(read(database), summedDirectly()) << "first sum";

    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"appended movements of every kind",
         [&] {
             move({T::saleTheoretical, -9.5, 2.0});
             move({T::saleReturn, 2, 2.0});
             move({T::transferOut, -3, 2.0});
             move({T::transferIn, 3, 2.0, u"w2"_qs});
             move({T::waste, -4, 4.0, u"w2"_qs, day, {}, {}, kStockTenant, u"m2"_qs});
             move({T::purchase, 7, 1.0, u"w1"_qs, day, {}, {}, kStockOtherTenant});
         }},
        {"appended lots, an outgoing adjustment and a purchase void",
         [&] {
             // m1 costs 3.0 only with the adjustment; m2 costs 4.0 only with
             // its late purchase voided (8.0 otherwise).
             move({T::adjustmentOut, -5, 2.0});
             move({T::purchase, 2, std::nullopt});
             move({T::purchase, 2, 0.5, u"w1"_qs, day.addDays(-1)});
             move({T::waste, -1, 4.0, u"w2"_qs, day, {}, {}, kStockTenant, u"m2"_qs});
             purchase(u"p-late"_qs, 3, 8.0, u"m2"_qs);
             move({T::adjustmentOut, -3, 8.0, u"w1"_qs, day, RsReferenceType::purchaseVoid, u"p-late"_qs,
                   kStockTenant, u"m2"_qs});
         }},
        {"a rolled-back transaction",
         [&] {
             EXPECT_THROW(await(db.transaction([&](db::Session& s) {
                              s.insert(movement(u"gone-1"_qs, T::saleTheoretical, -6, 2.0, u"m1"_qs, u"w1"_qs, kStockTenant));
                              // Read inside: the figures take the row in, then lose it.
                              const StockScope scope = StockScope::of(kStockTenant);
                              EXPECT_EQ(stock::stockMap(s, db, scope, {}), stock::stockMap(s, db, scope, {{}, farAhead}));
                              throw std::runtime_error("rolled back");
                          })),
                          std::runtime_error);
         }},
        {"a rolled-back level inside a transaction that commits",
         [&] {
             await(db.transaction([&](db::Session& s) {
                 s.insert(movement(u"kept-1"_qs, T::saleTheoretical, -1, 2.0, u"m1"_qs, u"w1"_qs, kStockTenant));
                 try {
                     s.transaction([&](db::Session& inner) {
                         inner.insert(movement(u"gone-2"_qs, T::waste, -8, 2.0, u"m1"_qs, u"w1"_qs, kStockTenant));
                         stock::stockMap(inner, db, StockScope::of(kStockTenant), {});
                         throw std::runtime_error("level rolled back");
                     });
                 } catch (const std::runtime_error&) {
                 }
             }));
         }},
        {"a deleted movement",
         [&] { await(db.deleteWhere(db.localRsMovements(), db.localRsMovements().id.equals(u"mv-0001"_qs))); }},
        {"an edited movement",
         [&] {
             LocalRsMovementsCompanion change;
             change.quantity = -2.0;
             await(db.update(db.localRsMovements().id.equals(u"mv-0004"_qs), change));
         }},
        {"the table emptied, which the change hook misses, and written again",
         [&] {
             await(db.customStatement(u"DELETE FROM local_rs_movements"_qs));
             move({T::purchase, 4, 5.0});
             move({T::saleTheoretical, -1, 5.0});
         }},
        {"movements written through another connection",
         [&] {
             AppDatabase other(dir.filePath(QStringLiteral("stock.db")));
             await(other.insert(movement(u"elsewhere"_qs, T::saleTheoretical, -2, 3.0, u"m1"_qs, u"w1"_qs, kStockTenant)));
             await(other.insert(movement(u"elsewhere-2"_qs, T::purchase, 3, 1.5, u"m1"_qs, u"w1"_qs, kStockOtherTenant)));
         }},
        // What the file's count tells and nothing else would: the tenant's
        // last row summed stays where it was.
        {"the tenant's rows written back by another program under their row ids, as its restore does, an older "
         "one changed",
         [&] {
             AppDatabase other(dir.filePath(QStringLiteral("stock.db")));
             const QString columns = u"beneficiary_id, id, material_id, warehouse_id, movement_type, quantity, "
                                     "unit_cost, total_cost, reference_type, reference_id, movement_date, "
                                     "created_by, notes"_qs;
             await(other.run([&](db::Session& s) {
                 s.connection().executeScript(
                     u"BEGIN; CREATE TEMP TABLE kept AS SELECT rowid AS r, %1 FROM local_rs_movements "
                     "WHERE beneficiary_id = 't1'; "
                     "UPDATE kept SET quantity = quantity + 2 WHERE r = (SELECT min(r) FROM kept); "
                     "DELETE FROM local_rs_movements WHERE beneficiary_id = 't1'; "
                     "INSERT INTO local_rs_movements (rowid, %1) SELECT r, %1 FROM kept; DROP TABLE kept; COMMIT"_qs
                         .arg(columns));
             }));
         }},
        {"an older movement updated by another program",
         [&] {
             AppDatabase other(dir.filePath(QStringLiteral("stock.db")));
             await(other.customStatement(u"UPDATE local_rs_movements SET quantity = quantity + 5, unit_cost = 7 "
                                         "WHERE rowid = (SELECT min(rowid) FROM local_rs_movements "
                                         "WHERE beneficiary_id = 't1' AND material_id = 'm1')"_qs));
         }},
        {"an older movement deleted by another program",
         [&] {
             AppDatabase other(dir.filePath(QStringLiteral("stock.db")));
             await(other.customStatement(u"DELETE FROM local_rs_movements WHERE rowid = (SELECT min(rowid) FROM "
                                         "local_rs_movements WHERE beneficiary_id = 't1' AND material_id = 'm1')"_qs));
         }},
        {"one tenant's movements replaced by another program, as its restore does",
         [&] {
             AppDatabase other(dir.filePath(QStringLiteral("stock.db")));
             await(other.deleteWhere(other.localRsMovements(), other.localRsMovements().beneficiaryId.equals(kStockTenant)));
             await(other.insert(movement(u"restored-1"_qs, T::purchase, 6, 2.5, u"m1"_qs, u"w1"_qs, kStockTenant)));
             await(other.insert(movement(u"restored-2"_qs, T::saleTheoretical, -1, 2.5, u"m1"_qs, u"w1"_qs, kStockTenant)));
         }},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(read(database), summedDirectly()) << step.name;
    }
}

namespace {

// Another program's connection that commits one change at the moment this
// system's connection starts the statement that adds the movements past the
// last one summed, and notes what the ledger of m1 held just before and
// just after its attempt.
class ChangeAmidTheRead {
public:
    ChangeAmidTheRead(AppDatabase& db, const QString& path, const char* change)
        : m_change(change), m_other(opened(path)),
          m_trace(db, SQLITE_TRACE_STMT, [this](sqlite3_stmt* statement) { onStatement(statement); })
    {
    }
    ~ChangeAmidTheRead() { sqlite3_close(m_other); }
    bool changed() const { return m_attempted; }
    double before() const { return m_before; }
    double after() const { return m_after; }

private:
    double ledger()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_other, "SELECT total(quantity) FROM local_rs_movements WHERE material_id = 'm1'", -1,
                           &statement, nullptr);
        sqlite3_step(statement);
        const double sum = sqlite3_column_double(statement, 0);
        sqlite3_finalize(statement);
        return sum;
    }
    static sqlite3* opened(const QString& path)
    {
        sqlite3* other = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &other);
        return other;
    }
    void onStatement(sqlite3_stmt* statement)
    {
        const char* sql = sqlite3_sql(statement);
        if (m_attempted || !std::strstr(sql, "local_rs_movements") || !std::strstr(sql, "rowid > ?"))
            return;
        m_attempted = true;
        m_before = ledger();
        // Refused while the read holds the file: that is the point.
        if (sqlite3_exec(m_other, m_change, nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_other, "ROLLBACK", nullptr, nullptr, nullptr);
        m_after = ledger();
    }

    const char* m_change;
    sqlite3* m_other = nullptr;
    bool m_attempted = false;
    double m_before = 0.0;
    double m_after = 0.0;
    ConnectionTrace m_trace; // last: stops before the rest goes
};

} // namespace

// The check that the figures still hold and the adding of newer movements
// read one state of the file: a figure is always one the ledger held, never
// a mix of the state before another program's commit and the one after it.
TEST_F(LedgerFiguresTest, AnotherProgramsCommitNeverFallsInsideARead)
{
    namespace T = RsMovementType;
    move({T::purchase, 10, 1.0});
    const auto restaurant = service();
    ASSERT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 10.0);
    move({T::purchase, 5, 1.0});

    double read = 0.0;
    double before = 0.0;
    double after = 0.0;
    {
        ChangeAmidTheRead amid(db, dir.filePath(QStringLiteral("stock.db")),
                               "BEGIN; DELETE FROM local_rs_movements WHERE id = 'mv-0001'; "
                               "UPDATE local_rs_movements SET quantity = 6 WHERE id = 'mv-0002'; COMMIT");
        read = await(restaurant->stockMap()).value(u"m1"_qs);
        ASSERT_TRUE(amid.changed());
        before = amid.before();
        after = amid.after();
    }
    EXPECT_TRUE(read == before || read == after) << read << " is neither " << before << " nor " << after;
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), after) << "the next read";
}

// Another program that only appends movements (a second till on the same
// file) leaves what was summed standing: a read after its commit adds its
// rows, and a warm-up in steps goes on from where it was instead of
// starting over at each of its commits.
TEST_F(LedgerFiguresTest, WhatWasSummedStaysWhileAnotherProgramOnlyAppends)
{
    namespace T = RsMovementType;
    for (int n = 0; n < 30; ++n) {
        move({T::purchase, 2, 1.0});
        move({T::saleTheoretical, -1, 1.0});
    }
    AppDatabase other(dir.filePath(QStringLiteral("stock.db")));
    auto appendElsewhere = [&, n = 0]() mutable {
        auto row = LocalRsMovementsCompanion::insert(QStringLiteral("elsewhere-%1").arg(++n), u"m1"_qs, u"w1"_qs,
                                                     T::saleTheoretical, -1, stockMoment());
        row.beneficiaryId = kStockTenant;
        await(other.insert(row));
    };
    const auto restaurant = service();
    ASSERT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 30.0);

    appendElsewhere();
    {
        LedgerRowsRead counter(db);
        EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 29.0);
        EXPECT_LE(counter.rows(), 3) << "the new row and the check of the last one summed";
    }

    // A start: the figures are summed in steps of ten while the other
    // program commits between them.
    const auto reopened = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("stock.db")));
    int steps = 0;
    bool done = false;
    {
        LedgerRowsRead counter(*reopened);
        while (!done && steps < 20) {
            done = await(reopened->run([&](db::Session& s) { return RsLedgerFigures::warmUp(s, *reopened, 10); }));
            ++steps;
            appendElsewhere();
        }
        EXPECT_TRUE(done);
        EXPECT_LE(counter.rows(), 61 + steps * 3) << "every movement once, and the checks of the last one summed";
    }
    const auto afterStart = std::make_shared<RestaurantService>(reopened, prefs, kStockTenant, nullptr, clock);
    EXPECT_EQ(await(afterStart->stockMap()), await(afterStart->stockMap({{}, stockMoment().addYears(50)})));
}

// A sum of a few materials made before the running figures are (the till's
// first stock check after a start) that fails at any of its statements or
// rows, as an engine error would (here the engine is interrupted), leaves
// no figure behind: the next reads sum afresh and give what the ledger
// holds, never a part summed twice.
TEST_F(LedgerFiguresTest, AColdSumThatFailsPartWayLeavesNoFigureBehind)
{
    namespace T = RsMovementType;
    move({T::purchase, 400, 1.0});
    move({T::purchase, 300, 2.0, u"w2"_qs});
    move({T::saleTheoretical, -100, 1.0});
    move({T::waste, -100, 2.0, u"w2"_qs});
    move({T::purchase, 50, 1.0, u"w1"_qs, stockMoment(), {}, {}, kStockOtherTenant});
    move({T::purchase, 10, 1.0, u"w1"_qs, stockMoment(), {}, {}, kStockTenant, u"m2"_qs});
    const QString path = dir.filePath(QStringLiteral("stock.db"));
    const QSet<QString> materials{u"m1"_qs, u"m2"_qs};
    const auto onHand = [&](AppDatabase& on) {
        return await(on.run([&](db::Session& s) {
            double total = 0.0;
            const RsLedgerFigures& figures = RsLedgerFigures::forMaterials(s, on, materials);
            for (const QString& id : materials) {
                if (const RsLedgerFigures::Material* material = figures.of(id))
                    for (const RsLedgerFigures::Place& place : material->places)
                        total += place.tenant == kStockTenant ? place.quantity : 0.0;
            }
            return total;
        }));
    };
    constexpr unsigned kSteps = SQLITE_TRACE_STMT | SQLITE_TRACE_ROW;

    // Each statement started and each row stepped by a cold sum.
    std::vector<std::string> steps;
    {
        AppDatabase cold(path);
        ConnectionTrace trace(cold, kSteps, [&](sqlite3_stmt* statement) { steps.emplace_back(sqlite3_sql(statement)); });
        ASSERT_EQ(onHand(cold), 510.0);
    }
    ASSERT_GE(steps.size(), 8u);
    for (size_t failAt = 0; failAt < steps.size(); ++failAt) {
        // Mapping the file or not changes no figure; its failure is ignored.
        if (steps[failAt].starts_with("PRAGMA mmap_size"))
            continue;
        SCOPED_TRACE("failing at step " + std::to_string(failAt) + ": " + steps[failAt]);
        AppDatabase cold(path);
        {
            size_t step = 0;
            ConnectionTrace trace(cold, kSteps, [&](sqlite3_stmt* statement) {
                if (step++ == failAt)
                    sqlite3_interrupt(sqlite3_db_handle(statement));
            });
            EXPECT_THROW(onHand(cold), db::DatabaseError);
        }
        EXPECT_EQ(onHand(cold), 510.0);
        EXPECT_EQ(onHand(cold), 510.0);
    }
}
