/*
 * Exercises the asynchronous query layer of AppDatabase against a database file in a temporary
 * directory. It covers typed selects, joins, aggregates, updates, upserts, raw SQL, nested
 * transactions, the live queries that rerun on committed changes, and the single worker thread
 * that runs every job. gtest builds a new fixture for each test, so each test starts from a new,
 * empty database file, and helpers insert through the same async path the tests check. Every call
 * returns something passed to await, which yields the result or rethrows the job's error.
 * waitUntil polls a condition so that signals a live query emits later can be observed.
 */
#include "database/app_database.h"
#include "database/query/live_query.h"
#include "support/async.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::db;
using norvelle::testing::await;
using norvelle::testing::waitUntil;

namespace {

// Every inserted row carries this timestamp as updatedAt, so a test can compare updatedAt exactly
// and see whether a write changed it.
const QDateTime kT0 = QDateTime(QDate(2026, 5, 1), QTime(9, 0));

class QueryLayer : public ::testing::Test {
protected:
    // dir is declared before db, so it is built first and its path is ready for this initializer;
    // members are destroyed in reverse, so the database closes its file before the directory is
    // removed.
    QueryLayer() : db(dir.filePath(QStringLiteral("q.db"))) {}

    // The row is committed before this returns because the insert is awaited, so the next
    // statement in a test already sees it; the name is a fixed prefix plus the id.
    void addProduct(const QString& id, const QString& tenant, double price, std::optional<QString> category = {},
                    bool deleted = false)
    {
        auto c = LocalProductsCompanion::insert(id, u"منتج "_qs + id, price, kT0);
        c.beneficiaryId = tenant;
        c.categoryId = category;
        c.isDeleted = deleted;
        await(db.insert(c));
    }

    // Keeps the rows' order, so a comparison with an expected list checks ordering as well as
    // membership.
    std::vector<QString> ids(const std::vector<LocalProduct>& rows)
    {
        std::vector<QString> out;
        for (const auto& r : rows)
            out.push_back(r.id);
        return out;
    }

    QTemporaryDir dir;
    AppDatabase db;
};

// A service's own error type, to see that it crosses the worker unchanged.
class ShiftClosedError : public QException {
public:
    // raise and clone let the error be rethrown with its own type after it crosses threads, which
    // the transaction tests check.
    void raise() const override { throw *this; }
    ShiftClosedError* clone() const override { return new ShiftClosedError(*this); }
};

} // namespace

TEST_F(QueryLayer, FiltersOrderingsAndLimits)
{
    // Rows used below are a(t1, 5.0, c1), b(t1, 12.5, no category), c(t1, 7.0, c2, deleted) and
    // d(t2, 9.0, c1).
    addProduct(u"a"_qs, u"t1"_qs, 5.0, u"c1"_qs);
    addProduct(u"b"_qs, u"t1"_qs, 12.5);
    addProduct(u"c"_qs, u"t1"_qs, 7.0, u"c2"_qs, true);
    addProduct(u"d"_qs, u"t2"_qs, 9.0, u"c1"_qs);
    auto& p = db.localProducts();
    using V = std::vector<QString>;

    // Traced results: t1 by price descending gives b 12.5, c 7.0, a 5.0; not deleted with a NULL
    // category leaves only b; 7.0 to 9.0 keeps both ends, c and d; limit(2, 1) over a, b, c, d
    // skips one and takes two, giving b and c.
    const struct {
        const char* name;
        Select<LocalProductsTable> query;
        V expected;
    } cases[] = {
        {"equality and order", select(p).where(p.beneficiaryId.equals(u"t1"_qs)).orderBy({p.price.desc()}), {u"b"_qs, u"c"_qs, u"a"_qs}},
        {"boolean and null", select(p).where(p.isDeleted.equals(false) && p.categoryId.isNull()), {u"b"_qs}},
        {"in-list", select(p).where(p.id.isIn({u"a"_qs, u"d"_qs, u"zz"_qs})).orderBy({p.id.asc()}), {u"a"_qs, u"d"_qs}},
        {"empty in-list matches nothing", select(p).where(p.id.isIn({})), {}},
        {"empty not-in matches all", select(p).where(p.id.isNotIn({})).orderBy({p.id.asc()}), {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {"inclusive range", select(p).where(p.price.isBetween(7.0, 9.0)).orderBy({p.price.asc()}), {u"c"_qs, u"d"_qs}},
        {"or", select(p).where(p.price.isSmallerThan(6.0) || p.price.isBiggerOrEqual(12.5)).orderBy({p.id.asc()}), {u"a"_qs, u"b"_qs}},
        {"limit and offset", select(p).orderBy({p.id.asc()}).limit(2, 1), {u"b"_qs, u"c"_qs}},
        {"a value with quotes is bound, not spliced", select(p).where(p.name.equals(u"x' OR '1'='1"_qs)), {}},
    };
    // The case name follows each failure message, so a failing row of the table is identified.
    for (const auto& c : cases)
        EXPECT_EQ(ids(await(db.get(c.query))), c.expected) << c.name;

    EXPECT_EQ(await(db.getSingleOrNull(select(p).where(p.id.equals(u"b"_qs))))->price, 12.5);
    EXPECT_FALSE(await(db.getSingleOrNull(select(p).where(p.id.equals(u"none"_qs)))).has_value());
    // With four rows stored, a single-row read of the whole table throws DatabaseError instead of
    // picking one.
    EXPECT_THROW(await(db.getSingleOrNull(select(p))), DatabaseError);
}

TEST_F(QueryLayer, JoinsMapEachTableUnderItsPrefix)
{
    await(db.insert(LocalCategoriesCompanion::insert(u"c1"_qs, u"مشروبات"_qs, kT0)));
    addProduct(u"a"_qs, u""_qs, 5.0, u"c1"_qs);
    addProduct(u"b"_qs, u""_qs, 6.0); // no category: dropped by the inner join
    auto& p = db.localProducts();
    auto& c = db.localCategories();
    // The inner join keeps only products whose categoryId matches a category id; b has a NULL
    // categoryId and is left out.
    const auto rows = await(db.get(select(p).join({innerJoin(c, c.id.equalsColumn(p.categoryId))})));
    ASSERT_EQ(rows.size(), 1u);
    // readTable maps each table from its own prefixed columns, so the two tables' id and name
    // columns do not mix.
    EXPECT_EQ(rows[0].readTable(p).id, u"a");
    EXPECT_EQ(rows[0].readTable(c).name, u"مشروبات");
}

TEST_F(QueryLayer, AggregatesSumPerGroup)
{
    auto& items = db.localSaleItems();
    for (auto [id, product, qty] : {std::tuple{"1", "p1", 2.0}, {"2", "p1", 1.5}, {"3", "p2", 4.0}})
        await(db.insert(LocalSaleItemsCompanion::insert(QString::fromLatin1(id), u"s"_qs, QString::fromLatin1(product),
                                                         qty, 1.0, qty)));
    // selectOnly returns just the listed expressions under their aliases; p1 sums 2.0 + 1.5 = 3.5
    // and p2 sums 4.0.
    const auto rows = await(db.get(selectOnly(items)
                                       .columns({{items.productId.expr(), u"product"_qs}, {items.quantity.sum(), u"qty"_qs}})
                                       .groupBy({items.productId.expr()})
                                       .orderBy({items.productId.asc()})));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(u"product"_qs), u"p1");
    EXPECT_EQ(rows[0].real(u"qty"_qs), 3.5);
    EXPECT_EQ(rows[1].real(u"qty"_qs), 4.0);
}

TEST_F(QueryLayer, UpdatesWriteOnlyPresentColumnsAndCountRows)
{
    addProduct(u"a"_qs, u"t1"_qs, 5.0);
    addProduct(u"b"_qs, u"t1"_qs, 6.0);
    auto& p = db.localProducts();
    // update returns the number of rows changed: both t1 rows, so 2.
    EXPECT_EQ(await(db.update(p.beneficiaryId.equals(u"t1"_qs), LocalProductsCompanion{.isDeleted = true})), 2);
    EXPECT_EQ(await(db.update(p.id.equals(u"a"_qs), LocalProductsCompanion{})), 0); // nothing present: no write
    const auto a = await(db.getSingleOrNull(select(p).where(p.id.equals(u"a"_qs))));
    EXPECT_TRUE(a->isDeleted);
    EXPECT_EQ(a->price, 5.0);
    // updatedAt is still kT0, so neither update touched a column that was absent from its
    // companion.
    EXPECT_EQ(a->updatedAt, kT0);

    // An upsert keeps the optional columns it does not carry.
    auto again = LocalProductsCompanion::insert(u"a"_qs, u"جديد"_qs, 8.0, kT0.addSecs(5));
    // This upsert replaces name and price on id a but carries no beneficiaryId or isDeleted, so
    // the values set earlier remain.
    await(db.upsert(again));
    const auto after = await(db.getSingleOrNull(select(p).where(p.id.equals(u"a"_qs))));
    EXPECT_EQ(after->name, u"جديد");
    EXPECT_EQ(after->beneficiaryId, u"t1");
    EXPECT_TRUE(after->isDeleted);

    // deleteWhere returns the rows removed, and only a is left afterwards.
    EXPECT_EQ(await(db.deleteWhere(p, p.id.equals(u"b"_qs))), 1);
    EXPECT_EQ(await(db.get(select(p))).size(), 1u);
}

TEST_F(QueryLayer, RawSqlBindsNumberedParameters)
{
    addProduct(u"a"_qs, u"t1"_qs, 5.0);
    // ?1 and ?2 are bound from the list by position, so the text and the number never enter the
    // statement text.
    const auto rows = await(db.customSelect(
        QStringLiteral("SELECT id, price FROM local_products WHERE beneficiary_id = ?1 AND price > ?2"), {u"t1"_qs, 1.0}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(u"id"_qs), u"a");
    EXPECT_EQ(rows[0].real(u"price"_qs), 5.0);
}

TEST_F(QueryLayer, AFailedTransactionLeavesNothingAndKeepsItsError)
{
    auto& p = db.localProducts();
    // The outer job inserts x, the inner transaction inserts y inside it, and the thrown error
    // undoes both; await then rethrows ShiftClosedError itself.
    EXPECT_THROW(await(db.transaction([&](Session& s) {
                     s.insert(LocalProductsCompanion::insert(u"x"_qs, u"n"_qs, 1.0, kT0));
                     s.transaction([&](Session& inner) { // joins the outer transaction
                         inner.insert(LocalProductsCompanion::insert(u"y"_qs, u"n"_qs, 1.0, kT0));
                     });
                     throw ShiftClosedError();
                 })),
                 ShiftClosedError);
    EXPECT_TRUE(await(db.get(select(p))).empty());

    // An engine error (duplicate key) rolls back the rows before it as well.
    addProduct(u"dup"_qs, u""_qs, 1.0);
    // z is inserted first, then the insert of dup breaks the primary key; the SqlError undoes z
    // too, so only the dup row added above is left.
    EXPECT_THROW(await(db.transaction([&](Session& s) {
                     s.insert(LocalProductsCompanion::insert(u"z"_qs, u"n"_qs, 1.0, kT0));
                     s.insert(LocalProductsCompanion::insert(u"dup"_qs, u"n"_qs, 1.0, kT0));
                 })),
                 SqlError);
    EXPECT_EQ(await(db.get(select(p))).size(), 1u);
}

TEST_F(QueryLayer, AnyErrorReachesTheCallerAsItWasThrown)
{
    // Errors of the services' own helpers are plain standard exceptions.
    try {
        await(db.transaction([&](Session& s) {
            s.insert(LocalProductsCompanion::insert(u"x"_qs, u"n"_qs, 1.0, kT0));
            throw std::invalid_argument("عملة غير معروفة");
        }));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "عملة غير معروفة");
    }
    // A job's return type may be int or void; a throw from either still reaches await.
    EXPECT_THROW(await(db.run([](Session&) -> int { throw std::out_of_range("row 7"); })), std::out_of_range);
    // Even an int thrown as an exception arrives as an int.
    EXPECT_THROW(await(db.run([](Session&) { throw 42; })), int);
    // The x inserted by the first transaction was rolled back with it, so the table is still
    // empty.
    EXPECT_TRUE(await(db.get(select(db.localProducts()))).empty());
}

TEST_F(QueryLayer, ACaughtInnerFailureUndoesOnlyItsOwnPart)
{
    auto& p = db.localProducts();
    auto& c = db.localCategories();
    // The first emission is the query's initial result, so the counter reaches 1 before any write.
    auto live = watch(db, select(p));
    int emissions = 0;
    QObject counting; // the connection ends with the test
    QObject::connect(live.get(), &LiveQueryBase::updated, &counting, [&] { ++emissions; });
    ASSERT_TRUE(waitUntil([&] { return emissions == 1; }));

    // The inner transaction throws and this catch swallows the error, so the enclosing job goes
    // on; only the category insert is undone.
    const auto failingInner = [&](Session& s) {
        try {
            s.transaction([&](Session& inner) {
                inner.insert(LocalCategoriesCompanion::insert(u"c"_qs, u"n"_qs, kT0));
                throw ShiftClosedError();
            });
        } catch (const ShiftClosedError&) {
        }
    };
    // A job: a plain write, then a transaction that fails and is caught.
    await(db.run([&](Session& s) {
        s.insert(LocalProductsCompanion::insert(u"a"_qs, u"n"_qs, 1.0, kT0));
        failingInner(s);
    }));
    // In a plain run job the product insert is kept and announced even though a later transaction
    // in the same job failed.
    ASSERT_TRUE(waitUntil([&] { return emissions == 2; })) << "the plain write was never announced";
    EXPECT_EQ(live->value()->size(), 1u);

    // The same inside a transaction: the inner part is undone, the outer kept.
    await(db.transaction([&](Session& s) {
        s.insert(LocalProductsCompanion::insert(u"b"_qs, u"n"_qs, 1.0, kT0));
        failingInner(s);
        s.transaction([&](Session& inner) { inner.insert(LocalProductsCompanion::insert(u"d"_qs, u"n"_qs, 1.0, kT0)); });
    }));
    // The whole outer transaction gives one more emission, bringing the count to 3, not one per
    // insert.
    ASSERT_TRUE(waitUntil([&] { return emissions == 3; }));
    EXPECT_EQ(ids(*live->value()), (std::vector<QString>{u"a"_qs, u"b"_qs, u"d"_qs}));
    // Both category inserts were in failed inner transactions, so no category exists.
    EXPECT_TRUE(await(db.get(select(c))).empty());
}

TEST_F(QueryLayer, OverlappingTransactionsNeverShareASequenceNumber)
{
    auto nextSale = [this](QString id) {
        // Each sale reads the highest sequence number and inserts the next one in the same
        // transaction.
        return db.transaction([this, id](Session& s) {
            auto& e = db.localSaleEvents();
            const auto last = s.get(select(e).orderBy({e.sequenceNumber.desc()}).limit(1));
            // An empty table starts at 1, otherwise the last number plus 1.
            const qint64 next = last.empty() ? 1 : last.front().sequenceNumber + 1;
            s.insert(LocalSaleEventsCompanion::insert(id, u"pos"_qs, next, u"POS-x-"_qs + QString::number(next),
                                                      u"sh"_qs, u"e"_qs, 1.0, u"cash"_qs, kT0));
            return next;
        });
    };
    // Both start before either is awaited.
    auto first = nextSale(u"s1"_qs);
    auto second = nextSale(u"s2"_qs);
    // Both futures exist before either is awaited; 1 then 2 needs the second transaction to read
    // after the first commits, since interleaved reads would both give 1.
    EXPECT_EQ(await(std::move(first)), 1);
    EXPECT_EQ(await(std::move(second)), 2);
}

TEST_F(QueryLayer, WatchesFollowCommittedChangesOnly)
{
    auto& p = db.localProducts();
    auto live = watch(db, select(p).where(p.isDeleted.equals(false)).orderBy({p.id.asc()}));
    int emissions = 0;
    QObject counting; // the connection ends with the test
    QObject::connect(live.get(), &LiveQueryBase::updated, &counting, [&] { ++emissions; });
    // A new watch runs once without any change and emits an empty result.
    ASSERT_TRUE(waitUntil([&] { return emissions == 1; })); // at once
    EXPECT_TRUE(live->value()->empty());

    addProduct(u"a"_qs, u""_qs, 1.0);
    ASSERT_TRUE(waitUntil([&] { return emissions == 2; }));
    EXPECT_EQ(live->value()->size(), 1u);

    EXPECT_THROW(await(db.transaction([&](Session& s) {
                     s.insert(LocalProductsCompanion::insert(u"b"_qs, u"n"_qs, 1.0, kT0));
                     throw ShiftClosedError();
                 })),
                 ShiftClosedError);
    // A write to another table does not concern this query either.
    await(db.insert(LocalCategoriesCompanion::insert(u"c"_qs, u"n"_qs, kT0)));
    // Waiting 100 ms gives a stray rerun after the rollback or the category insert time to arrive
    // before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(emissions, 2);

    // A delete of every row bypasses the engine's hook; it is announced anyway.
    await(db.run([&](Session& s) { return s.deleteAll(p); }));
    ASSERT_TRUE(waitUntil([&] { return emissions == 3; }));
    EXPECT_TRUE(live->value()->empty());

    // An explicit announcement runs the query again too (the engine's hook may
    // already have announced the raw insert, so count at least one more).
    await(db.customStatement(QStringLiteral("INSERT INTO local_products (id, name, price, updated_at) VALUES ('r', 'r', 1.0, 0)")));
    db.notifyUpdates({u"local_products"_qs});
    // The raw insert may be announced by the engine's hook and again by notifyUpdates, so the wait
    // accepts any count from 4 and checks the row.
    ASSERT_TRUE(waitUntil([&] { return emissions >= 4 && live->value()->size() == 1u; }));
    EXPECT_EQ(live->value()->size(), 1u);
}

// A select of one table in no chosen order lists its rows in rowid order;
// after a change of a few rows it reads only those again, and its rows are
// still those a fresh read gives: rows edited, put in, deleted, filtered out
// or back in, by the typed writes or raw statements. Changes not told row
// by row (an announcement, many rows at once) read every row again.
TEST_F(QueryLayer, AWatchOfOneTableReadsOnlyTheChangedRowsAgain)
{
    auto& p = db.localProducts();
    // Inserting 300 rows in one transaction gives one announcement before the watch starts.
    await(db.transaction([](Session& s) {
        for (int i = 0; i < 300; ++i)
            s.insert(LocalProductsCompanion::insert(u"p%1"_qs.arg(i, 3, 10, QLatin1Char('0')), u"n"_qs, i, kT0));
    }));
    const auto query = select(p).where(p.isDeleted.equals(false));
    auto live = watch(db, query);
    ASSERT_TRUE(waitUntil([&] { return live->hasValue(); }));
    // Each change is awaited, so it is committed before the step waits for the watch.
    const auto update = [&](const QString& id, LocalProductsCompanion values) {
        await(db.update(p.id.equals(id), values));
    };
    LocalProductsCompanion renamed;
    renamed.name = u"شاي"_qs;
    LocalProductsCompanion deleted;
    deleted.isDeleted = true;
    LocalProductsCompanion restored;
    restored.isDeleted = false;
    const struct {
        const char* what;
        std::function<void()> change;
        std::optional<size_t> edits; // none: every row read again
    } steps[] = {
        {"a row edited", [&] { update(u"p150"_qs, renamed); }, 1},
        {"a row put in", [&] { addProduct(u"z"_qs, u""_qs, 1.0); }, 1},
        {"a row filtered out", [&] { update(u"p010"_qs, deleted); }, 1},
        {"the row filtered back in", [&] { update(u"p010"_qs, restored); }, 1},
        {"rows deleted and edited in one transaction",
         [&] {
             // Two rows are deleted and one is edited, so three rows are read again.
             await(db.transaction([&](Session& s) {
                 s.deleteWhere(p, p.id.isIn(std::vector<QString>{u"p000"_qs, u"p299"_qs}));
                 s.update(p.id.equals(u"p200"_qs), renamed);
             }));
         },
         3},
        {"a row edited to what it was", [&] { update(u"p150"_qs, renamed); }, 0},
        {"a raw statement",
         [&] { await(db.customStatement(u"UPDATE local_products SET price = 99 WHERE id = 'p100'"_qs)); }, 1},
        {"an announcement", [&] { db.notifyUpdates({p.actualTableName()}); }, std::nullopt},
        {"many rows", [&] { await(db.customStatement(u"UPDATE local_products SET price = price + 1"_qs)); },
         std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // results() counts deliveries, so waiting for it to pass this value ties each check to
        // this step's own rerun.
        const quint64 before = live->results();
        step.change();
        ASSERT_TRUE(waitUntil([&] { return live->results() > before; }));
        // lastEdits is present only for changes reported row by row; an announcement or a many-row
        // statement leaves it empty.
        EXPECT_EQ(live->lastEdits().has_value(), step.edits.has_value());
        if (step.edits && live->lastEdits()) {
            EXPECT_EQ(live->lastEdits()->size(), *step.edits);
        }
        // A copy ordered by rowid gives the order the watched select yields with no ordering, so
        // whole results can be compared.
        auto fresh = query;
        EXPECT_EQ(*live->value(), await(db.get(fresh.orderBy({OrderingTerm{u"rowid"_qs}}))));
    }
}

TEST_F(QueryLayer, ASlotMayDestroyItsLiveQuery)
{
    auto& p = db.localProducts();
    // On a result, and on an error (here one that is no database error).
    for (const bool failing : {false, true}) {
        // Hold the worker so that a change arrives while the first run waits:
        // the query is due for another run when the slot destroys it.
        QSemaphore gate;
        // The job blocks the worker on gate until release, so the query's first run waits behind
        // it and the notifyUpdates below arrives while it is queued.
        auto held = db.runFuture([&gate](Session&) { gate.acquire(); });
        auto* live = new LiveQuery<int>(db, {p.actualTableName()}, [failing, &p](Session& s) {
            if (failing)
                throw std::runtime_error("no stock");
            return int(s.get(select(p)).size());
        });
        // The QPointer turns null once the LiveQuery is deleted, which is how the wait below sees
        // the deletion.
        QPointer<LiveQueryBase> alive(live);
        QString error;
        QObject deleting; // a query left alive by a failure outlives this turn's locals
        // Deleting the query inside its own signal handler is what this test runs, on a result in
        // one pass and on an error in the other.
        QObject::connect(live, &LiveQueryBase::updated, &deleting, [&] { delete live; });
        QObject::connect(live, &LiveQueryBase::failed, &deleting, [&](const QString& message) {
            error = message;
            delete live;
        });
        db.notifyUpdates({p.actualTableName()});
        QTest::qWait(20);
        // Releasing the gate before the loop iteration ends also keeps the job from waiting on a
        // semaphore that is about to be destroyed.
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return alive.isNull(); })) << failing;
        EXPECT_EQ(error, failing ? u"no stock"_qs : QString());
        // The extra wait lets any events still queued for the deleted query be processed before
        // the next pass.
        QTest::qWait(50);
    }
}

namespace {
// The requires expression only checks whether such a watch call compiles; nothing is evaluated.
template <typename... A>
concept WatchTakes = requires(A&&... a) { watch(std::forward<A>(a)...); };
} // namespace
// A parent would delete the query that the returned pointer owns as well.
static_assert(WatchTakes<AppDatabase&, Select<LocalProductsTable>>);
// watch accepts no parent argument, so the returned owner is the only owner of the query.
static_assert(!WatchTakes<AppDatabase&, Select<LocalProductsTable>, QObject*>);

TEST_F(QueryLayer, OnlyTheWorkerThreadTouchesTheHandle)
{
    std::set<QThread*> threads;
    for (int i = 0; i < 5; ++i)
        threads.insert(await(db.run([](Session&) { return QThread::currentThread(); })));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), QThread::currentThread());
}

TEST_F(QueryLayer, AWriteIsAnnouncedBeforeItsAwaiterGoesOn)
{
    std::vector<QSet<QString>> announced;
    QObject listening; // the database outlives the test's locals
    QObject::connect(&db, &DatabaseBase::tablesUpdated, &listening,
                     [&](const QSet<QString>& tables) { announced.push_back(tables); });
    // The list is checked right after await with no waiting, so the announcement must arrive
    // before await returns, naming only the table written.
    await(db.insert(LocalCategoriesCompanion::insert(u"c"_qs, u"n"_qs, kT0)));
    EXPECT_EQ(announced, (std::vector<QSet<QString>>{{u"local_categories"_qs}}));
    // A whole transaction adds one announcement.
    await(db.transaction([](Session& s) { s.insert(LocalCategoriesCompanion::insert(u"d"_qs, u"n"_qs, kT0)); }));
    EXPECT_EQ(announced.size(), 2u);
    // A read announces nothing.
    await(db.get(select(db.localCategories())));
    EXPECT_EQ(announced.size(), 2u);
}

TEST(QueryLayerLifetime, AJobResumesItsCallerEvenWhenTheDatabaseIsDestroyedMeanwhile)
{
    QTemporaryDir dir;
    // The database is on the heap so it can be destroyed while its job is still running.
    auto database = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("gone.db")));
    const auto slow = [](Session&) {
        // The 50 ms sleep keeps the job running when reset is called.
        QThread::msleep(50);
        return 7;
    };
    auto task = database->run(slow);
    database.reset(); // waits for the job, which is done before its caller resumes
    EXPECT_EQ(await(std::move(task)), 7);
}
