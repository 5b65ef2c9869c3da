#include "services/stock/stock_fixture.h"

#include "services/backup/tenant_backup_service.h"
#include "services/stock/stock_sales_sync.h"
#include "support/connection_trace.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// The booking as a till lives it: closed or killed mid-way, restored from a
// backup, sharing the file with another program.
class BookingLifecycleTest : public StockFixture {
protected:
    const QString path = dir.filePath(QStringLiteral("stock.db"));

    // The same file opened again, as a new process of the till would: its
    // own connection and its own booking memory.
    std::shared_ptr<AppDatabase> startAgain() { return std::make_shared<AppDatabase>(path); }
    std::shared_ptr<RestaurantService> serviceOn(const std::shared_ptr<AppDatabase>& on)
    {
        return std::make_shared<RestaurantService>(on, prefs, kStockTenant,
                                                   [n = idCount] { return QStringLiteral("id-%1").arg(++*n); }, clock);
    }
    // How many consumption rows each sale line has, on a file.
    static QHash<QString, int> rowsBySaleLine(AppDatabase& on)
    {
        QHash<QString, int> out;
        for (const LocalRsTheoreticalData& row : await(on.get(db::select(on.localRsTheoretical()))))
            ++out[row.saleItemId];
        return out;
    }
    // Each line booked costs some milliseconds from now on, as on a slow disk.
    void slowBooking()
    {
        await(db.customStatement(u"CREATE TRIGGER slow_booking AFTER INSERT ON local_rs_theoretical BEGIN "
                                 u"SELECT count(*) FROM (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                 u"FROM c WHERE n < 20000) SELECT n FROM c); END"_qs));
    }
    static QHash<QString, int> once(const QStringList& lines)
    {
        QHash<QString, int> out;
        for (const QString& line : lines)
            out.insert(line, 1);
        return out;
    }
};

// Records, on the connection's own thread, the statements it starts.
class StatementLog {
public:
    explicit StatementLog(AppDatabase& db)
        : m_trace(db, SQLITE_TRACE_STMT, [this](sqlite3_stmt* statement) {
              std::lock_guard lock(m_mutex);
              m_statements.emplace_back(sqlite3_sql(statement));
          })
    {
    }
    std::vector<std::string> statements() const
    {
        std::lock_guard lock(m_mutex);
        return m_statements;
    }
    size_t size() const { return statements().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_statements;
    ConnectionTrace m_trace;
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// A dish sold for months gets its first recipe; while its older sales book a
// line per step, a sale is rung and checked; the till is closed after any
// number of steps. The next start books every line exactly once.
TEST_F(BookingLifecycleTest, ACloseAtAnyStepOfACatchUpThenAStartBooksEveryLineOnce)
{
    material(u"m1"_qs, 1.0);
    {
        const auto before = service();
        settle(before);
    }
    QStringList older;
    for (int n = 0; n < 6; ++n) {
        const QString line = QStringLiteral("old-%1").arg(n);
        sale(QStringLiteral("s-%1").arg(n), stockMoment().addDays(-10 + n), {{line, u"dish"_qs}});
        older << line;
    }
    database->close();
    const QString pristine = dir.filePath(QStringLiteral("pristine.db"));
    ASSERT_TRUE(QFile::copy(path, pristine));

    for (int closeAfter = 0; closeAfter <= 12; ++closeAfter) {
        SCOPED_TRACE("closed after " + std::to_string(closeAfter) + " steps");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(pristine, path));
        const auto first = startAgain();
        RsSalesSync::of(first)->setStepLimits({.lines = 1, .pause = {}});
        const auto restaurant = serviceOn(first);
        await(restaurant->syncSales()); // the lines are looked at: no recipe yet
        int steps = 0;
        QObject watching; // the connection ends with this round
        QObject::connect(restaurant->consumptionProgress().get(), &RsConsumptionProgress::changed, &watching,
                         [&](const RsConsumptionState& state) {
                             if (state.running && ++steps == closeAfter)
                                 first->close();
                         });
        QStringList lines = older;
        try {
            // The sale is rung as the recipe is saved, while its earlier
            // lines book.
            auto saving = restaurant->saveRecipe({{u"m1"_qs, 10, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1);
            auto ringing = first->transaction([](db::Session& s) {
                auto event = LocalSaleEventsCompanion::insert(u"now"_qs, u"pos-1"_qs, 99, u"now"_qs, u"shift-1"_qs,
                                                              u"e1"_qs, 10.0, u"cash"_qs, stockMoment());
                event.beneficiaryId = kStockTenant;
                s.insert(event);
                s.insert(LocalSaleItemsCompanion::insert(u"now-1"_qs, u"now"_qs, u"dish"_qs, 1, 1, 1));
            });
            await(std::move(saving));
            await(std::move(ringing));
            lines << u"now-1"_qs;
            await(restaurant->shortagesForCart({{u"dish"_qs, 1}}));
            await(restaurant->syncSales());
        } catch (const std::exception&) {
            // Closed under the till's feet: what was committed stays.
        }
        if (!lines.contains(u"now-1"_qs) && rowsBySaleLine(*startAgain()).contains(u"now-1"_qs))
            lines << u"now-1"_qs;
        first->close();

        const auto second = startAgain();
        const auto restarted = serviceOn(second);
        await(restarted->syncSales());
        await(restarted->syncSales());
        EXPECT_EQ(rowsBySaleLine(*second), once(lines));
        EXPECT_EQ(await(restarted->stockMap()).value(u"m1"_qs), -10.0 * lines.size());
        second->close();
    }
}

// A dish's first recipe emptied while its older lines book (the version no
// sale used yet is edited in place), then given lines again a step later:
// at whichever step of the catch-up, every older line ends booked once.
TEST_F(BookingLifecycleTest, ARecipeEmptiedAndRefilledDuringItsCatchUpBooksEveryLine)
{
    material(u"m1"_qs, 1.0);
    {
        const auto before = service();
        settle(before);
    }
    QStringList older;
    for (int n = 0; n < 5; ++n) {
        // Lines of a product without a recipe between them: the steps that
        // read those book nothing, so the version stays unused a while.
        const QString line = QStringLiteral("old-%1").arg(n);
        sale(QStringLiteral("s-%1").arg(n), stockMoment().addDays(-10 + n),
             {{line, u"dish"_qs}, {line + u"-a"_qs, u"water"_qs}, {line + u"-b"_qs, u"water"_qs}});
        older << line;
    }
    database->close();
    const QString pristine = dir.filePath(QStringLiteral("pristine.db"));
    ASSERT_TRUE(QFile::copy(path, pristine));
    const std::vector<RsRecipeLineInput> lines{{u"m1"_qs, 10, u"g"_qs, 0}};

    for (int emptiedAt = 0; emptiedAt <= 16; ++emptiedAt) {
        SCOPED_TRACE("emptied after " + std::to_string(emptiedAt) + " steps");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(pristine, path));
        const auto file = startAgain();
        RsSalesSync::of(file)->setStepLimits({.lines = 1, .pause = {}});
        const auto restaurant = serviceOn(file);
        await(restaurant->syncSales()); // the lines are looked at: no recipe yet
        std::vector<QCoro::Task<QString>> saves;
        const auto save = [&](std::vector<RsRecipeLineInput> with) {
            saves.push_back(restaurant->saveRecipe(std::move(with), u"طبق"_qs, u"dish"_qs, {}, 1));
        };
        int steps = 0;
        QObject watching; // the connection ends with this round
        QObject::connect(restaurant->consumptionProgress().get(), &RsConsumptionProgress::changed, &watching,
                         [&](const RsConsumptionState& state) {
                             if (!state.running)
                                 return;
                             ++steps;
                             if (steps == emptiedAt)
                                 save({});
                             else if (steps == emptiedAt + 1)
                                 save(lines);
                         });
        await(restaurant->saveRecipe(lines, u"طبق"_qs, u"dish"_qs, {}, 1)); // the first: reaches back
        if (emptiedAt == 0)
            save({});
        await(restaurant->syncSales());
        if (emptiedAt == 0)
            save(lines);
        for (QCoro::Task<QString>& saving : saves)
            await(std::move(saving));
        await(restaurant->syncSales());
        await(restaurant->syncSales());
        EXPECT_EQ(rowsBySaleLine(*file), once(older));
        file->close();
    }
}

// A backup taken while the latest sales were not booked yet, whose lines
// come back in another order than they were written (ids that sort
// backwards, as an older export wrote them): after the restore and a start,
// the lines restored before booked ones are booked too.
TEST_F(BookingLifecycleTest, LinesARestorePutsBeforeBookedOnesAreBookedAfterAStart)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    await(restaurant->saveRecipe({{u"m1"_qs, 10, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1));
    sale(u"e9"_qs, stockMoment(), {{u"e9-1"_qs, u"dish"_qs}});
    sale(u"e8"_qs, stockMoment(), {{u"e8-1"_qs, u"dish"_qs}});
    settle(restaurant);
    sale(u"e7"_qs, stockMoment(), {{u"e7-1"_qs, u"dish"_qs}});
    sale(u"e6"_qs, stockMoment(), {{u"e6-1"_qs, u"dish"_qs}});
    const auto backups = std::make_shared<TenantBackupService>(database, clock);
    TenantBackup backup = await(backups->exportTenant(kStockTenant, std::nullopt));
    auto& items = backup.tables.at("local_sale_items");
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.at("id") < b.at("id"); });

    await(backups->restore(backup, kStockTenant));
    database->close();
    const auto started = startAgain();
    const auto restarted = serviceOn(started);
    await(restarted->syncSales());
    await(restarted->syncSales());

    EXPECT_EQ(rowsBySaleLine(*started), once({u"e6-1"_qs, u"e7-1"_qs, u"e8-1"_qs, u"e9-1"_qs}));
    EXPECT_EQ(await(restarted->stockMap()).value(u"m1"_qs), -40.0);
}

// A sale voided while the till was closed gives back what it took after
// the next start, once, whether the first thing asked is a cart's check or
// the whole booking.
TEST_F(BookingLifecycleTest, ASaleVoidedWhileClosedIsGivenBackOnceAfterAStart)
{
    material(u"m1"_qs, 1.0);
    {
        const auto restaurant = service();
        await(restaurant->saveRecipe({{u"m1"_qs, 10, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1));
        sale(u"kept"_qs, stockMoment(), {{u"kept-1"_qs, u"dish"_qs}});
        sale(u"voided"_qs, stockMoment(), {{u"voided-1"_qs, u"dish"_qs}});
        settle(restaurant);
    }
    setSaleStatus(u"voided"_qs, u"voided"_qs);
    database->close();
    const QString closed = dir.filePath(QStringLiteral("closed.db"));
    ASSERT_TRUE(QFile::copy(path, closed));

    for (const bool checkFirst : {true, false}) {
        SCOPED_TRACE(checkFirst ? "a cart checked first" : "the booking first");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(closed, path));
        const auto started = startAgain();
        const auto restarted = serviceOn(started);
        if (checkFirst)
            await(restarted->shortagesForCart({{u"dish"_qs, 1}}));
        await(restarted->syncSales());
        await(restarted->syncSales());
        int givenBack = 0;
        for (const LocalRsMovement& move : await(started->get(db::select(started->localRsMovements()))))
            givenBack += move.movementType == RsMovementType::saleReturn ? 1 : 0;
        EXPECT_EQ(givenBack, 1);
        EXPECT_EQ(await(restarted->stockMap()).value(u"m1"_qs), -10.0);
        started->close();
    }
}

// An outside tool empties the file's log of sales changed while the till
// runs, after the booking read a void from it: the log numbers its rows from
// the start again, and a void logged then is given back all the same,
// without a restart.
TEST_F(BookingLifecycleTest, AVoidLoggedAfterAnOutsideToolEmptiedTheLogIsGivenBack)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    await(restaurant->saveRecipe({{u"m1"_qs, 10, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1));
    for (const char* sold : {"a", "b", "c"})
        sale(QString::fromLatin1(sold), stockMoment(), {{QString::fromLatin1(sold) + u"-1"_qs, u"dish"_qs}});
    settle(restaurant);
    setSaleStatus(u"a"_qs, u"voided"_qs);
    setSaleStatus(u"b"_qs, u"refunded"_qs);
    settle(restaurant);

    AppDatabase tool(path);
    await(tool.customStatement(u"DELETE FROM local_sale_status_changes"_qs));
    LocalSaleEventsCompanion voided;
    voided.status = u"voided"_qs;
    await(tool.update(tool.localSaleEvents().eventId.equals(u"c"_qs), voided));
    tool.close();

    settle(restaurant);
    int givenBack = 0;
    for (const LocalRsMovement& move : rows(db.localRsMovements()))
        givenBack += move.movementType == RsMovementType::saleReturn ? 1 : 0;
    EXPECT_EQ(givenBack, 3) << "each of the three voided sales";
    EXPECT_EQ(await(restaurant->stockMap()).value(u"m1"_qs), 0.0);
}

// With every sale booked, a run reads and takes no write lock: the file
// stays open to other programs' writes, and the till's own.
TEST_F(BookingLifecycleTest, ARunWithNothingToBookTakesNoWriteLock)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    await(restaurant->saveRecipe({{u"m1"_qs, 10, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1));
    for (int n = 0; n < 5; ++n)
        sale(QStringLiteral("s%1").arg(n), stockMoment(), {{QStringLiteral("i%1").arg(n), u"dish"_qs}});
    settle(restaurant);

    StatementLog log(db);
    await(restaurant->syncSales());
    for (const std::string& statement : log.statements())
        EXPECT_FALSE(startsWith(statement, "BEGIN IMMEDIATE") || startsWith(statement, "INSERT")) << statement;
}

// A sale written while older lines book waits for the slice being booked,
// not for the step: the step makes way and commits what it has.
TEST_F(BookingLifecycleTest, ASaleWrittenWhileOlderLinesBookWaitsForOneSliceOnly)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    // Steps with all the time in the world: only making way ends them early.
    RsSalesSync::of(database)->setStepLimits({.lines = 100000, .time = std::chrono::hours(1), .pause = {}});
    settle(restaurant);
    slowBooking();
    constexpr int kLines = 1000;
    oldSale(u"dish"_qs, kLines);
    settle(restaurant); // looked at: no recipe yet

    std::atomic<bool> booking = false;
    ConnectionTrace watch(db, SQLITE_TRACE_STMT, [&](sqlite3_stmt* statement) {
        if (startsWith(sqlite3_sql(statement), "INSERT INTO \"local_rs_theoretical\""))
            booking = true;
    });
    await(restaurant->saveRecipe({{u"m1"_qs, 1, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1)); // reaches back
    while (!booking)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const int bookedBeforeTheSale = await(db.transaction([](db::Session& s) {
        int count = 0;
        s.connection().forEachRow(u"SELECT count(*) FROM local_rs_theoretical"_qs, {},
                                  [&](const db::SqliteConnection::RowView& row) { count = int(row.integer(0)); });
        return count;
    }));
    EXPECT_LT(bookedBeforeTheSale, kLines / 2) << "the sale waited for the step";
    settle(restaurant);
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), size_t(kLines));
}

// A till let go by a step of the booking reaches the database before the
// booking's next step: its reading of the stock does not wait behind a
// step of older lines.
TEST_F(BookingLifecycleTest, ATillLetGoReadsBeforeTheNextStep)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    // Short steps with no rest between them: a next step is always ready.
    RsSalesSync::of(database)->setStepLimits({.lines = 20, .pauseEvery = std::chrono::hours(1)});
    settle(restaurant);
    // The older lines are still booking when the till comes, however fast
    // the machine.
    slowBooking();
    constexpr int kLines = 300;
    oldSale(u"dish"_qs, kLines);
    settle(restaurant); // looked at: no recipe yet

    StatementLog log(db);
    const auto booked = [&] {
        const std::vector<std::string> statements = log.statements();
        return std::any_of(statements.begin(), statements.end(),
                           [](const std::string& sql) { return startsWith(sql, "INSERT INTO \"local_rs_theoretical\""); });
    };
    await(restaurant->saveRecipe({{u"m1"_qs, 1, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1)); // reaches back
    while (!booked())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const RsSalesSync::Request till{database, StockScope::of(kStockTenant),
                                    [n = idCount] { return QStringLiteral("id-%1").arg(++*n); }, clock,
                                    RestaurantService::costingFifo};
    // The sale written and the till's check asked for in one turn, as the
    // till does: no step of older lines reads the new line before the till's.
    const auto sellThenRead = [&]() -> QCoro::Task<void> {
        auto selling = db.transaction([](db::Session& s) {
            auto event = LocalSaleEventsCompanion::insert(u"now"_qs, u"pos-1"_qs, 2, u"now"_qs, u"shift-1"_qs,
                                                          u"e1"_qs, 1.0, u"cash"_qs, stockMoment());
            event.beneficiaryId = kStockTenant;
            event.status = u"completed"_qs;
            s.insert(event);
            s.insert(LocalSaleItemsCompanion::insert(u"now-1"_qs, u"now"_qs, u"dish"_qs, 1, 1, 1));
        });
        auto waiting = RsSalesSync::of(database)->syncRecent(till);
        co_await std::move(selling);
        co_await std::move(waiting);
        auto reading = db.customSelect(u"SELECT 'the till' AS reading"_qs);
        co_await std::move(reading);
    };
    await(sellThenRead());
    EXPECT_LT(consumedRowsOf(u"dish"_qs), kLines + 1) << "the older lines were still booking";

    const std::vector<std::string> statements = log.statements();
    const auto read = std::find_if(statements.rbegin(), statements.rend(),
                                   [](const std::string& sql) { return startsWith(sql, "SELECT 'the till'"); });
    ASSERT_NE(read, statements.rend());
    // Right after the write of the step that booked the till's line: no
    // reading of a next step in between.
    ASSERT_NE(read + 1, statements.rend());
    EXPECT_TRUE(startsWith(*(read + 1), "COMMIT")) << *(read + 1);
    const auto began = std::find_if(read + 1, statements.rend(),
                                    [](const std::string& sql) { return startsWith(sql, "BEGIN"); });
    ASSERT_NE(began, statements.rend());
    EXPECT_EQ(*began, "BEGIN IMMEDIATE") << "a step's reading went before the till's";
    settle(restaurant);
    EXPECT_EQ(consumedRowsOf(u"dish"_qs), kLines + 1);
}

// Another program writing to the file while a backlog books (a second till
// on the same file) gets the lock between two steps, long before the end.
TEST_F(BookingLifecycleTest, AnotherProgramsWriteGetsInBetweenSteps)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    // A few lines a step, and room left after each: what the other program
    // finds does not depend on how fast this machine books a line. The room
    // is wide enough that a busy machine, slow to wake the other program's
    // thread from its wait between two tries, still lets it in.
    RsSalesSync::of(database)->setStepLimits(
        {.lines = 20, .pause = std::chrono::milliseconds(400), .pauseEvery = std::chrono::milliseconds(0)});
    settle(restaurant);
    // A step may hold the lock for its whole time.
    slowBooking();
    constexpr int kLines = 300;
    oldSale(u"dish"_qs, kLines);

    std::atomic<bool> started = false;
    std::atomic<int> bookedWhenItWrote = -1;
    std::thread other([&] {
        sqlite3* handle = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &handle);
        sqlite3_busy_timeout(handle, 120000); // the engine's own waits between tries
        while (!started)
            std::this_thread::yield();
        if (sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            sqlite3_prepare_v2(handle, "SELECT count(*) FROM local_rs_theoretical", -1, &count, nullptr);
            if (sqlite3_step(count) == SQLITE_ROW)
                bookedWhenItWrote = sqlite3_column_int(count, 0);
            sqlite3_finalize(count);
            sqlite3_exec(handle, "INSERT INTO local_rs_suppliers (beneficiary_id, id, name, created_at, updated_at) "
                                 "VALUES ('t1', 'elsewhere', 'مورد', 0, 0); COMMIT",
                         nullptr, nullptr, nullptr);
        }
        sqlite3_close(handle);
    });
    QObject watching; // the connection ends with the test
    QObject::connect(restaurant->consumptionProgress().get(), &RsConsumptionProgress::changed, &watching,
                     [&](const RsConsumptionState& state) {
                         if (state.running && state.done > 0)
                             started = true;
                     });
    await(restaurant->saveRecipe({{u"m1"_qs, 1, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1));
    // Nobody here waits for the backlog while the other program tries (one
    // who waits here is served first): it books in the background.
    EXPECT_TRUE(waitUntil([&] { return bookedWhenItWrote >= 0; }, 120000));
    started = true;
    other.join();
    settle(restaurant);
    EXPECT_GE(bookedWhenItWrote.load(), 0);
    EXPECT_LT(bookedWhenItWrote.load(), kLines / 2) << "it waited for most of the backlog";
    EXPECT_EQ(rows(db.localRsTheoretical()).size(), size_t(kLines));
}

// A till that checks and sells without a pause still leaves the older lines
// a step between two of its sales: they book while it works.
TEST_F(BookingLifecycleTest, ATillCheckingWithoutPauseNeverStarvesTheOlderLines)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    RsSalesSync::of(database)->setStepLimits({.lines = 5, .pause = {}});
    oldSale(u"dish"_qs, 100);
    settle(restaurant); // looked at: no recipe yet
    await(restaurant->saveRecipe({{u"m1"_qs, 1, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1)); // reaches back

    const auto olderBooked = [&] {
        const auto booked = rows(db.localRsTheoretical());
        return std::count_if(booked.begin(), booked.end(), [](const auto& row) { return row.saleEventId == u"old"; });
    };
    for (int round = 0; round < 40; ++round) {
        await(restaurant->shortagesForCart({{u"dish"_qs, 1}}));
        sale(QStringLiteral("now-%1").arg(round), stockMoment(), {{QStringLiteral("now-%1-1").arg(round), u"dish"_qs}});
    }
    EXPECT_EQ(olderBooked(), 100) << "booked between the till's sales, without waiting for the till to stop";
}

// Another program empties the dish's recipe between a step's read and its
// write, and fills it again before the next read: the lines the write
// passed over are booked once it has lines again.
TEST_F(BookingLifecycleTest, ARecipeEmptiedBetweenAStepsReadAndWriteStillBooksItsLines)
{
    material(u"m1"_qs, 1.0);
    const auto restaurant = service();
    settle(restaurant);
    QStringList older;
    for (int n = 0; n < 5; ++n) {
        const QString line = QStringLiteral("old-%1").arg(n);
        sale(QStringLiteral("s-%1").arg(n), stockMoment().addDays(-10 + n), {{line, u"dish"_qs}});
        older << line;
    }
    settle(restaurant); // looked at: no recipe yet
    RsSalesSync::of(database)->setStepLimits({.lines = 1, .pause = {}});
    sqlite3* other = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &other);
    sqlite3_busy_timeout(other, 5000);
    std::atomic<bool> armed = false;
    std::atomic<int> phase = 0;
    ConnectionTrace watch(db, SQLITE_TRACE_STMT, [&](sqlite3_stmt* statement) {
        if (!armed)
            return;
        const std::string sql = sqlite3_sql(statement);
        if (phase == 0 && startsWith(sql, "BEGIN IMMEDIATE")) {
            sqlite3_exec(other, "CREATE TEMP TABLE keep AS SELECT * FROM local_rs_recipe_items;"
                                "DELETE FROM local_rs_recipe_items", nullptr, nullptr, nullptr);
            phase = 1;
        } else if (phase == 1 && startsWith(sql, "BEGIN DEFERRED")) {
            sqlite3_exec(other, "INSERT INTO local_rs_recipe_items SELECT * FROM keep", nullptr, nullptr, nullptr);
            phase = 2;
        }
    });
    await(restaurant->saveRecipe({{u"m1"_qs, 1, u"g"_qs, 0}}, u"طبق"_qs, u"dish"_qs, {}, 1)); // reaches back
    armed = true;
    settle(restaurant);
    settle(restaurant);
    EXPECT_EQ(phase.load(), 2);
    EXPECT_EQ(rowsBySaleLine(db), once(older));
    sqlite3_close(other);
}
