/*
 * Tests phone-and-password sign-in against employees written to a temporary database through a
 * fixture helper. authenticateByPhone receives an already hashed password. It returns either a
 * user or the shared wrong-credentials message. The cases cover phone trimming, exact hash
 * comparison, rows that must never match, and the choice among several matching rows.
 */
#include "services/auth/phone_authentication.h"
#include "support/async.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;

namespace {

class PhoneAuth : public ::testing::Test {
protected:
    // Inserts one employee row; deletion is optional, and the update time defaults to one fixed
    // moment so later ones can outrank it.
    void addEmployee(const QString& id, const QString& phone, const QString& hash, bool deleted = false,
                     QDateTime updated = QDateTime(QDate(2026, 1, 1), QTime(8, 0)))
    {
        auto c = LocalEmployeesCompanion::insert(id, u"موظف"_qs, phone, hash, updated);
        c.phone = phone;
        c.isDeleted = deleted;
        await(db.insert(c));
    }

    QTemporaryDir dir;
    // The database file lives in dir, which is declared first, so member order builds the
    // directory before the database.
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(dir.filePath(u"a.db"_qs));
    AppDatabase& db = *database;
};

} // namespace

TEST_F(PhoneAuth, MatchesTrimmedPhoneAndExactHash)
{
    const QString hash = passwordHash(u"سر 123"_qs);
    // passwordHash gives 64 characters, and a trailing space in the password changes the hash, so
    // passwords are not trimmed while phones are.
    EXPECT_EQ(hash.size(), 64);
    addEmployee(u"e1"_qs, u"0912"_qs, hash);
    EXPECT_EQ(await(authenticateByPhone(database, u"  0912 "_qs, hash)).user->id, u"e1");

    const auto wrong = await(authenticateByPhone(database, u"0912"_qs, passwordHash(u"سر 123 "_qs)));
    EXPECT_FALSE(wrong.user);
    EXPECT_EQ(wrong.error, kWrongCredentialsMessage);
}

TEST_F(PhoneAuth, EmptyMalformedOrDeletedNeverMatch)
{
    addEmployee(u"copy"_qs, u"0912"_qs, u""_qs);                   // a client's copy
    // Stored and sent upper-case hashes are identical yet still refused, so only hashes in
    // passwordHash's own form can match.
    addEmployee(u"upper"_qs, u"0913"_qs, passwordHash(u"x"_qs).toUpper());
    addEmployee(u"gone"_qs, u"0914"_qs, passwordHash(u"x"_qs), true);
    // Covers an empty stored hash, upper case, a deleted row, a quoted SQL fragment as the hash,
    // and a phone with no row.
    const struct {
        const char* phone;
        QString hash;
    } attempts[] = {
        {"0912", u""_qs},
        {"0913", passwordHash(u"x"_qs).toUpper()},
        {"0914", passwordHash(u"x"_qs)},
        {" 0912 ", u"' OR '1'='1"_qs},
        {"0915", passwordHash(u"x"_qs)},
    };
    for (const auto& a : attempts) {
        const PhoneAuthentication match = await(authenticateByPhone(database, QString::fromUtf8(a.phone), a.hash));
        EXPECT_FALSE(match.user) << a.phone;
        EXPECT_EQ(match.error, kWrongCredentialsMessage) << a.phone;
    }
}

TEST_F(PhoneAuth, SeveralMatchesGiveTheMostRecentlyUpdatedAccount)
{
    const QString hash = passwordHash(u"x"_qs);
    addEmployee(u"b"_qs, u"0912"_qs, hash, false, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    addEmployee(u"a"_qs, u"0912"_qs, hash, false, QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    addEmployee(u"c"_qs, u"0912"_qs, hash, false, QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    // b is older; a and c share the latest update time, and a is the expected winner of that tie.
    EXPECT_EQ(await(authenticateByPhone(database, u"0912"_qs, hash)).user->id, u"a");
}
