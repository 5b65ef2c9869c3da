#include "database/sqlite/sqlite_connection.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <stdexcept>

using norvelle::db::SqliteConnection;
using norvelle::db::SqlValue;

namespace {

class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection = SqliteConnection::open(dir.filePath(QStringLiteral("c.db")));
        connection->execute(QStringLiteral("CREATE TABLE t (x INTEGER NOT NULL)"));
        for (qint64 x : {1, 2, 3})
            connection->execute(QStringLiteral("INSERT INTO t (x) VALUES (?1)"), {x});
    }

    // "SELECT x FROM t WHERE x IN (?, …)" with n placeholders: every length is
    // a statement of its own, as an isIn filter makes them.
    static QString inListSql(int n)
    {
        QString sql = QStringLiteral("SELECT x FROM t WHERE x IN (?");
        for (int i = 1; i < n; ++i)
            sql += QStringLiteral(", ?");
        return sql + QLatin1Char(')');
    }
    std::vector<qint64> inList(int n)
    {
        std::vector<SqlValue> params;
        for (int i = 1; i <= n; ++i)
            params.push_back(qint64(i));
        std::vector<qint64> xs;
        for (const auto& row : connection->select(inListSql(n), params))
            xs.push_back(std::get<qint64>(row.at(0)));
        return xs;
    }

    QTemporaryDir dir;
    std::unique_ptr<SqliteConnection> connection;
};

int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Sets the process's umask for the life of the object.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

} // namespace

TEST_F(Connection, TheStatementCacheStaysWithinItsMemoryBudget)
{
    // Lengths up to 2 000, the largest some 280 KB compiled: bounded by count
    // alone, such statements held 35 MB.
    // What the engine itself counts for the connection's compiled statements.
    const auto statementBytes = [&] {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(connection->handle(), SQLITE_DBSTATUS_STMT_USED, &current, &highest, 0);
        return current;
    };
    for (int n = 1; n <= 2000; n += 4)
        ASSERT_EQ(inList(n).size(), size_t(std::min(n, 3)));
    EXPECT_LE(connection->cachedStatementBytes(), SqliteConnection::kStatementCacheBytes);
    EXPECT_LT(statementBytes(), SqliteConnection::kStatementCacheBytes * 5 / 4) << statementBytes();
    // A statement that large runs, and is not kept to push the others out.
    EXPECT_FALSE(connection->isStatementCached(inListSql(1997)));

    // A statement that runs often stays compiled while others come and go.
    const QString often = QStringLiteral("SELECT count(*) FROM t");
    connection->select(often);
    for (int n = 1; n <= 400; ++n) {
        inList(n);
        connection->select(often);
    }
    EXPECT_TRUE(connection->isStatementCached(often));
    EXPECT_FALSE(connection->isStatementCached(inListSql(1)));
}

TEST_F(Connection, AStatementBeingSteppedIsNeverHandedOutAgain)
{
    const QString sql = QStringLiteral("SELECT x FROM t ORDER BY x");
    std::vector<qint64> outer;
    std::vector<size_t> inner;
    connection->forEachRow(sql, {}, [&](const SqliteConnection::RowView& row) {
        outer.push_back(row.integer(0));
        if (outer.size() > 3)
            throw std::runtime_error("the outer statement was reset and started over");
        // The same text again while the first is between rows…
        inner.push_back(connection->select(sql).size());
        // …and enough other statements to push the first out of the cache
        // (some 140 KB each).
        for (int n = 1000; n < 1040; ++n)
            inList(n);
    });
    EXPECT_EQ(outer, (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(inner, (std::vector<size_t>{3, 3, 3}));
    // Afterwards the text runs as before.
    EXPECT_EQ(connection->select(sql).size(), 3u);
}

TEST(ConnectionFile, TheFileAndItsJournalsAreOwnerOnlyWhateverTheUmask)
{
    QTemporaryDir dir;
    const Umask umask(022);
    const auto write = [](SqliteConnection& c) {
        c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS t (x INTEGER)"));
        c.execute(QStringLiteral("BEGIN IMMEDIATE"));
        c.execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
    };

    const QString path = dir.filePath(QStringLiteral("rollback.db"));
    {
        auto c = SqliteConnection::open(path);
        EXPECT_EQ(modeOf(path), 0600);
        write(*c);
        EXPECT_EQ(modeOf(path + u"-journal"_qs), 0600); // exists while the transaction is open
        c->execute(QStringLiteral("COMMIT"));
    }

    const QString wal = dir.filePath(QStringLiteral("wal.db"));
    {
        auto c = SqliteConnection::open(wal);
        c->select(QStringLiteral("PRAGMA journal_mode = WAL"));
        write(*c);
        EXPECT_EQ(modeOf(wal + u"-wal"_qs), 0600);
        EXPECT_EQ(modeOf(wal + u"-shm"_qs), 0600);
        c->execute(QStringLiteral("COMMIT"));
    }

    // A file an earlier version left readable to everyone is closed to them.
    const QString old = dir.filePath(QStringLiteral("old.db"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(old).constData(), 0644);
    SqliteConnection::open(old);
    EXPECT_EQ(modeOf(old), 0600);
}

// What tells a reader whether figures summed from an append-only table still
// hold: every change but an appended row counts, on the table changed, and a
// rolled-back transaction counts for every table.
TEST_F(Connection, RewritesCountEveryChangeButAnAppend)
{
    EXPECT_EQ(connection->rewritesOf("t"), std::nullopt) << "nothing is counted before changes are tracked";
    connection->trackChanges();
    connection->execute(QStringLiteral("CREATE TABLE u (y INTEGER)"));
    const struct {
        const char* name;
        QString sql;
        quint64 tCounts;
        quint64 uCounts;
    } cases[] = {
        {"an appended row", QStringLiteral("INSERT INTO t (x) VALUES (4)"), 0, 0},
        {"each updated row", QStringLiteral("UPDATE t SET x = x + 10 WHERE x < 3"), 2, 0},
        {"a deleted row", QStringLiteral("DELETE FROM t WHERE x = 3"), 1, 0},
        {"another table's change", QStringLiteral("INSERT INTO u (y) VALUES (1); UPDATE u SET y = 2"), 0, 1},
        // Its appended rows go again, which the reader's check of its last
        // row tells; the rolled-back update counted when it was made.
        {"a rolled-back transaction", QStringLiteral("BEGIN; INSERT INTO t (x) VALUES (5); UPDATE u SET y = 3; ROLLBACK"), 0, 1},
    };
    quint64 t = 0;
    quint64 u = 0;
    for (const auto& c : cases) {
        connection->executeScript(c.sql);
        t += c.tCounts;
        u += c.uCounts;
        EXPECT_EQ(connection->rewritesOf("t"), t) << c.name;
        EXPECT_EQ(connection->rewritesOf("u"), u) << c.name;
    }
    // The engine's hook misses an emptying; its announcement counts.
    connection->execute(QStringLiteral("DELETE FROM t"));
    connection->markChanged(QStringLiteral("t"));
    EXPECT_EQ(connection->rewritesOf("t"), t + 1);
}

// A write another program's lock keeps out past the wait fails with a message
// a cashier can read and act on, in Arabic and without the engine's English;
// the engine's text stays for the log. Other failures keep the engine's text.
TEST_F(Connection, AWriteKeptOutByAnotherProgramSaysSoInArabic)
{
    auto other = SqliteConnection::open(dir.filePath(QStringLiteral("c.db")));
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));
    connection->setBusyTimeout(10);
    try {
        connection->execute(QStringLiteral("BEGIN IMMEDIATE"));
        FAIL() << "the lock was free";
    } catch (const norvelle::db::DatabaseBusyError& e) {
        EXPECT_EQ(e.message(), norvelle::db::DatabaseBusyError::kMessage);
        EXPECT_FALSE(e.message().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))));
        EXPECT_TRUE(e.detail().contains(QStringLiteral("database is locked"))) << e.detail().toStdString();
    }
    other->execute(QStringLiteral("ROLLBACK"));
    connection->execute(QStringLiteral("BEGIN IMMEDIATE"));
    connection->execute(QStringLiteral("ROLLBACK"));

    try {
        connection->execute(QStringLiteral("INSERT INTO missing (x) VALUES (1)"));
        FAIL() << "the table exists";
    } catch (const norvelle::db::DatabaseBusyError&) {
        FAIL() << "not a lock";
    } catch (const norvelle::db::SqlError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
    }
}
