/*
 * Exercises three notifiers, each over an in-memory preferences store or a temporary database. The
 * favourites list is read from a stored JSON text and written back to it. The company logo takes
 * its source from a client flag. The current shift is driven through a shift service bound to one
 * tenant. Every check goes through state(), right after construction or after an action, so the
 * tests rely on construction reading storage and on each action updating both state and storage.
 */
#include "providers/company_logo_notifier.h"
#include "providers/current_shift_notifier.h"
#include "support/async.h"

#include <QTemporaryDir>
#include "providers/favorites_notifier.h"

#include <gtest/gtest.h>

using namespace norvelle;

TEST(FavoritesNotifier, ReadsArraysOnlyAndTogglesInOrder)
{
    // Each case pairs a stored text with the list a fresh notifier must show; only a JSON array
    // yields items, and the number 1 comes back as the text "1".
    const struct {
        const char* stored;
        QStringList expected;
    } cases[] = {
        {R"([1,"a"])", {u"1"_qs, u"a"_qs}},
        {R"({"a":1})", {}},
        {"not json", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto prefs = PreferencesStore::inMemory();
        prefs->setString(u"favorite_product_ids"_qs, QString::fromUtf8(c.stored));
        EXPECT_EQ(FavoritesNotifier(prefs).state(), c.expected) << c.stored;
    }

    auto prefs = PreferencesStore::inMemory();
    FavoritesNotifier favorites(prefs);
    favorites.toggle(u"a"_qs);
    favorites.toggle(u"b"_qs);
    favorites.toggle(u"a"_qs); // removed
    favorites.toggle(u"a"_qs); // back, now last
    // Toggling a present item removes it and a re-added item goes last, so a,b then a removed then
    // a added traces a,b → b → b,a.
    EXPECT_EQ(favorites.state(), (QStringList{u"b"_qs, u"a"_qs}));
    // Each toggle writes through to the same key as a compact JSON array.
    EXPECT_EQ(prefs->getString(u"favorite_product_ids"_qs), u"[\"b\",\"a\"]");
    // A new notifier over the same store reads back the same order, so the stored form
    // round-trips.
    EXPECT_EQ(FavoritesNotifier(prefs).state(), favorites.state());
}

TEST(CompanyLogoNotifier, AClientShowsItsMainCashiersLogoAndCannotChangeIt)
{
    auto prefs = PreferencesStore::inMemory();
    prefs->setString(u"company_logo_base64"_qs, QString::fromLatin1(QByteArray("own").toBase64()));
    prefs->setString(u"host_company_logo_base64"_qs, QString::fromLatin1(QByteArray("host").toBase64()));

    // The second argument marks a client device; a client shows the host logo, and its setLogo and
    // removeLogo leave both its state and its own stored logo unchanged.
    CompanyLogoNotifier client(prefs, true);
    EXPECT_EQ(client.state(), QByteArray("host"));
    client.setLogo("new");
    client.removeLogo();
    EXPECT_EQ(client.state(), QByteArray("host"));
    EXPECT_EQ(prefs->getString(u"company_logo_base64"_qs), QString::fromLatin1(QByteArray("own").toBase64()));

    CompanyLogoNotifier host(prefs, false);
    EXPECT_EQ(host.state(), QByteArray("own"));
    host.removeLogo();
    // Removal empties the state and deletes the key itself rather than storing an empty text.
    EXPECT_FALSE(host.state());
    EXPECT_FALSE(prefs->containsKey(u"company_logo_base64"_qs));

    // Text that fails Base64 decoding gives an empty state.
    prefs->setString(u"company_logo_base64"_qs, u"!!not base64!!"_qs);
    EXPECT_FALSE(CompanyLogoNotifier(prefs, false).state());
}

TEST(CurrentShiftNotifier, OpensLooksUpAndClosesTheTenantsShift)
{
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.filePath(u"s.db"_qs));
    auto shifts = std::make_shared<ShiftService>(db, std::optional<QString>(u"t1"_qs));
    // The notifier starts an asynchronous lookup of the open shift, so the first result is awaited
    // before any action.
    auto shared = CurrentShiftNotifier::create(shifts);
    CurrentShiftNotifier& notifier = *shared;
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return !notifier.state(); })); // first lookup: none

    EXPECT_FALSE(norvelle::testing::await(notifier.close(10.0))); // nothing open: nothing called
    EXPECT_TRUE(norvelle::testing::await(notifier.open(u"e1"_qs, 50.0)));
    ASSERT_TRUE(notifier.state());
    EXPECT_EQ(notifier.state()->openingBalance, 50.0);
    EXPECT_FALSE(norvelle::testing::await(notifier.open(u"e2"_qs, 10.0))); // one open shift per tenant
    EXPECT_EQ(notifier.state()->employeeId, u"e1");
    // Closing with the counted balance ends the shift and clears the state.
    EXPECT_TRUE(norvelle::testing::await(notifier.close(75.0)));
    EXPECT_FALSE(notifier.state());
}
