/*
 * Checks PreferencesStore, a store of typed values kept in one JSON file, through its public calls
 * only. Each test opens a store on a path inside its own temporary directory, writes values, and
 * then often reopens the same path to see what reached the disk. The fixture helpers write or read
 * raw bytes, so a test can plant a broken file or inspect what the store wrote. The tests cover
 * the changed signal, typed reads that refuse other JSON types, failed writes that must leave
 * memory unchanged, broken files being set aside, and owner-only file permissions.
 */
#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include <sys/stat.h>

using norvelle::PreferencesError;
using norvelle::PreferencesStore;
using norvelle::PreferenceTypeError;

namespace {

// Gives every test its own QTemporaryDir, so paths never collide between tests and nothing is left
// behind.
class PreferencesStoreTest : public ::testing::Test {
protected:
    // The default name puts the file one folder below the temporary root, so the store has to
    // create that folder itself on its first write.
    QString path(const QString& name = QStringLiteral("prefs/preferences.json")) const
    {
        return m_dir.filePath(name);
    }

    // The parent folders are made first, so a caller can name a file in a folder that does not
    // exist yet. ASSERT_TRUE in a void helper returns only from this helper, so the test itself
    // goes on running.
    void writeFile(const QString& filePath, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file and an empty file both give an empty array, so callers cannot tell the two
    // apart. Comparing against expected bytes does not need that difference.
    static QByteArray readFile(const QString& filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deleted together with everything in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// The slash must stay part of the key and not be read as a path into nested objects; the
// flat-object check at the end of the first test relies on this key.
const QString slashKey = QStringLiteral("login_fails_0912/345");
// A non-Latin key that also holds a slash, to show that non-ASCII UTF-8 keys survive a reopen
// unchanged.
const QString arabicKey = QStringLiteral("اسم/الشركة");

TEST_F(PreferencesStoreTest, EveryTypeSurvivesAReopen)
{
    // 2^53 + 1 = 9007199254740993 is the first integer a double cannot hold exactly. It only comes
    // back equal if the store keeps whole numbers as 64-bit integers rather than as reals.
    const qint64 beyondDoublePrecision = (qint64(1) << 53) + 1;
    {
        auto store = PreferencesStore::open(path()); // its folder does not exist yet
        store->setString(slashKey, QStringLiteral("3"));
        store->setString(arabicKey, QStringLiteral("مطعم النيل"));
        // A null QString must read back as a present, empty string. It must not read back as
        // nullopt, which would mean the key is missing.
        store->setString(QStringLiteral("empty"), QString());
        store->setBool(QStringLiteral("server_enabled"), false);
        store->setInt(QStringLiteral("max"), std::numeric_limits<qint64>::max());
        store->setInt(QStringLiteral("min"), std::numeric_limits<qint64>::min());
        store->setInt(QStringLiteral("precise"), beyondDoublePrecision);
        store->setInt(QStringLiteral("port"), 8781);
        // 0.1 has no exact binary form, so equality after a reopen shows that the real is written
        // with enough digits to read back the same double.
        store->setDouble(QStringLiteral("tenth"), 0.1);
        // 12.0 is whole but was set as a real, so it must keep that type on disk; the getInt
        // refusal after the reopen checks this.
        store->setDouble(QStringLiteral("whole_real"), 12.0);
        store->setStringList(QStringLiteral("list"), {QStringLiteral("أ"), QString(), QStringLiteral("b/c")});
        store->setStringList(QStringLiteral("no_items"), {});
    }
    // The first store went out of scope at the closing brace, so this second open sees only what
    // was written to the file.
    const auto store = PreferencesStore::open(path());
    EXPECT_EQ(store->getString(slashKey), QStringLiteral("3"));
    EXPECT_EQ(store->getString(arabicKey), QStringLiteral("مطعم النيل"));
    EXPECT_EQ(store->getString(QStringLiteral("empty")), QString());
    EXPECT_EQ(store->getBool(QStringLiteral("server_enabled")), false);
    EXPECT_EQ(store->getInt(QStringLiteral("max")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store->getInt(QStringLiteral("min")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(store->getInt(QStringLiteral("precise")), beyondDoublePrecision);
    EXPECT_EQ(store->getInt(QStringLiteral("port")), 8781);
    EXPECT_EQ(store->getDouble(QStringLiteral("tenth")), 0.1);
    EXPECT_EQ(store->getDouble(QStringLiteral("whole_real")), 12.0);
    EXPECT_THROW(store->getInt(QStringLiteral("whole_real")), PreferenceTypeError) << "a real stays a real";
    EXPECT_EQ(store->getStringList(QStringLiteral("list")),
              QStringList({QStringLiteral("أ"), QString(), QStringLiteral("b/c")}));
    EXPECT_EQ(store->getStringList(QStringLiteral("no_items")), QStringList());
    EXPECT_FALSE(store->containsKey(QStringLiteral("absent")));
    // An absent key reads as nullopt rather than throwing.
    EXPECT_EQ(store->getString(QStringLiteral("absent")), std::nullopt);

    // Keys are opaque: one flat object, nothing nested under "login_fails_0912".
    const auto json = nlohmann::json::parse(readFile(path()).toStdString());
    // The slash key sits at the top level as one key, which shows that the store never splits keys
    // on slashes.
    EXPECT_TRUE(json.contains(slashKey.toStdString()));
    EXPECT_FALSE(json.contains("login_fails_0912"));
    // The file is replaced whole; no temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("preferences.json")});
}

// A remove must reach the file and not only memory: after the reopen, the dropped key is missing
// and the other key keeps its value.
TEST_F(PreferencesStoreTest, RemoveIsWrittenThrough)
{
    {
        auto store = PreferencesStore::open(path());
        store->setString(QStringLiteral("keep"), QStringLiteral("1"));
        store->setString(QStringLiteral("drop"), QStringLiteral("2"));
        store->remove(QStringLiteral("drop"));
        EXPECT_FALSE(store->containsKey(QStringLiteral("drop")));
    }
    const auto store = PreferencesStore::open(path());
    EXPECT_FALSE(store->containsKey(QStringLiteral("drop")));
    EXPECT_EQ(store->getString(QStringLiteral("keep")), QStringLiteral("1"));
}

// changed fires once for each real change and carries the key as its first argument. Setting an
// equal value again, or removing a key that was never set, emits nothing.
TEST_F(PreferencesStoreTest, ChangeSignalOnlyForRealChanges)
{
    auto store = PreferencesStore::open(path());
    QSignalSpy spy(store.get(), &PreferencesStore::changed);
    const QString key = QStringLiteral("device_role");

    store->setString(key, QStringLiteral("client"));
    store->setString(key, QStringLiteral("client")); // same value: nothing to tell
    store->remove(QStringLiteral("never_set"));
    // There were two sets and one remove, but only the first set changed anything, so exactly one
    // emission is counted.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), key);

    store->setInt(QStringLiteral("n"), 1);
    store->setDouble(QStringLiteral("n"), 1.0); // equal number, other type: a change
    // 1 and then 1.0 counts as two changes because the stored type differs, which the getInt
    // refusal that follows confirms.
    EXPECT_EQ(spy.count(), 3);
    EXPECT_THROW(store->getInt(QStringLiteral("n")), PreferenceTypeError);

    store->remove(key);
    // Index 3, the fourth emission, comes from removing the key that was set first.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(3).at(0).toString(), key);
}

// When the file cannot be written, every setter and remove throws, keeps the old in-memory state,
// and emits no changed signal.
TEST_F(PreferencesStoreTest, FailedWriteLeavesMemoryAndSignalUntouched)
{
    const QString folder = m_dir.filePath(QStringLiteral("gone"));
    const QString filePath = folder + QStringLiteral("/preferences.json");
    auto store = PreferencesStore::open(filePath);
    store->setString(QStringLiteral("company_name"), QStringLiteral("الأول"));

    // The folder turns into a plain file: no write can succeed any more.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A plain file now stands where the folder was, so the store cannot even recreate the folder
    // before writing.
    writeFile(folder, "blocker");
    // The spy starts after the successful first write, so any emission it counts would come from
    // the failing calls.
    QSignalSpy spy(store.get(), &PreferencesStore::changed);

    EXPECT_THROW(store->setString(QStringLiteral("company_name"), QStringLiteral("الثاني")), PreferencesError);
    EXPECT_THROW(store->setBool(QStringLiteral("new_key"), true), PreferencesError);
    EXPECT_THROW(store->remove(QStringLiteral("company_name")), PreferencesError);

    // The value is still the one written before the failure, so the failed set did not apply in
    // memory.
    EXPECT_EQ(store->getString(QStringLiteral("company_name")), QStringLiteral("الأول"));
    EXPECT_FALSE(store->containsKey(QStringLiteral("new_key")));
    EXPECT_EQ(spy.count(), 0);
}

// A file that cannot be read as a JSON object is kept aside, byte for byte, under a .corrupt name.
// The store then opens empty and still writes a fresh file at the original path.
TEST_F(PreferencesStoreTest, CorruptFileIsSetAsideAndStoreStartsEmpty)
{
    const QByteArray contents[] = {
        "{\"device_role\": \"client\"", // cut short
        "",
        "[\"device_role\"]",
        "\"text\"",
        "{\"company_name\": \"\xff\xfe\"}", // not UTF-8
        "{\"company_name\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", // nested too deep
    };
    // Each round gets its own folder, so .corrupt copies left by earlier rounds cannot change the
    // name the next copy is given.
    int round = 0;
    for (const QByteArray& bytes : contents) {
        // The bytes of the round appear in any failure message, so a failure shows which content
        // broke.
        SCOPED_TRACE(bytes.toStdString());
        const QString filePath = path(QStringLiteral("corrupt%1/preferences.json").arg(round++));
        writeFile(filePath, bytes);

        auto store = PreferencesStore::open(filePath);
        EXPECT_FALSE(store->containsKey(QStringLiteral("device_role")));
        EXPECT_FALSE(store->containsKey(QStringLiteral("company_name")));
        // The unreadable bytes are kept unchanged beside the original path.
        EXPECT_EQ(readFile(filePath + QStringLiteral(".corrupt")), bytes);

        // After the set-aside, a write creates a fresh file that a new open reads back.
        store->setString(QStringLiteral("device_role"), QStringLiteral("host"));
        EXPECT_EQ(PreferencesStore::open(filePath)->getString(QStringLiteral("device_role")), QStringLiteral("host"));
    }
}

// The store writes its file with mode 0600 from its first write on, and narrows a wider mode on an
// existing file as soon as it opens it.
TEST_F(PreferencesStoreTest, TheFileIsOwnerOnlyFromItsFirstWriteOn)
{
    // Masking with 0777 keeps only the permission bits. The lambda returns -1 when stat fails,
    // which can never equal 0600.
    const auto mode = [](const QString& filePath) {
        struct stat info {};
        return ::stat(QFile::encodeName(filePath).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    auto store = PreferencesStore::open(path());
    store->setString(QStringLiteral("link_access_token"), QStringLiteral("secret"));
    // Only the owner may read and write, already after the very first write.
    EXPECT_EQ(mode(path()), 0600);
    store->setInt(QStringLiteral("max_linked_devices"), 3);
    // A later write keeps the narrow mode.
    EXPECT_EQ(mode(path()), 0600);

    // A file an earlier version left readable to all is narrowed as it opens.
    const QString older = path(QStringLiteral("older/preferences.json"));
    writeFile(older, R"({"link_access_token": "secret"})");
    ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0644), 0);
    // Opening alone, with no write, must narrow the mode while the value still reads back.
    EXPECT_EQ(PreferencesStore::open(older)->getString(QStringLiteral("link_access_token")), u"secret");
    EXPECT_EQ(mode(older), 0600);
}

// A second broken file must not replace the first saved copy; it goes to .corrupt.1 instead.
TEST_F(PreferencesStoreTest, EarlierCorruptCopyIsNotOverwritten)
{
    writeFile(path(), "first broken");
    // The returned store is dropped at once; only the set-aside that open performs matters here.
    PreferencesStore::open(path());
    writeFile(path(), "second broken");
    PreferencesStore::open(path());

    EXPECT_EQ(readFile(path() + QStringLiteral(".corrupt")), QByteArray("first broken"));
    EXPECT_EQ(readFile(path() + QStringLiteral(".corrupt.1")), QByteArray("second broken"));
}

// A directory standing at the file path makes open throw PreferencesError rather than return a
// store.
TEST_F(PreferencesStoreTest, UnreadablePathFailsToOpen)
{
    const QString folderInTheWay = path(QStringLiteral("is_a_folder"));
    ASSERT_TRUE(QDir().mkpath(folderInTheWay));
    EXPECT_THROW(PreferencesStore::open(folderInTheWay), PreferencesError);
}

// The file is written by hand to reach JSON values that the setters cannot produce, such as null
// and a number above the qint64 range.
TEST_F(PreferencesStoreTest, TypedReadsRefuseOtherTypes)
{
    writeFile(path(), R"({"text": "x", "flag": true, "count": 5, "negative": -5, "real": 1.5,
        "list": ["a"], "mixed": ["a", 1], "huge": 18446744073709551615, "nothing": null})");
    const auto store = PreferencesStore::open(path());

    EXPECT_EQ(store->getInt(QStringLiteral("count")), 5);
    EXPECT_EQ(store->getInt(QStringLiteral("negative")), -5);
    EXPECT_EQ(store->getDouble(QStringLiteral("count")), 5.0) << "a whole number is also a real";
    // A null value counts as present, even though no typed read accepts it.
    EXPECT_TRUE(store->containsKey(QStringLiteral("nothing")));

    // Each case carries a name, so a failing EXPECT_THROW says which read was not refused.
    const struct {
        const char* what;
        std::function<void()> read;
    } refused[] = {
        {"int of text", [&] { store->getInt(QStringLiteral("text")); }},
        {"string of int", [&] { store->getString(QStringLiteral("count")); }},
        {"bool of int", [&] { store->getBool(QStringLiteral("count")); }},
        {"int of bool", [&] { store->getInt(QStringLiteral("flag")); }},
        {"int of real", [&] { store->getInt(QStringLiteral("real")); }},
        {"double of text", [&] { store->getDouble(QStringLiteral("text")); }},
        {"list of text", [&] { store->getStringList(QStringLiteral("text")); }},
        {"string of list", [&] { store->getString(QStringLiteral("list")); }},
        {"list with a number", [&] { store->getStringList(QStringLiteral("mixed")); }},
        {"int beyond 64 bits", [&] { store->getInt(QStringLiteral("huge")); }},
        {"string of null", [&] { store->getString(QStringLiteral("nothing")); }},
    };
    // 18446744073709551615 is 2^64 - 1, above the qint64 maximum, so getInt must refuse "huge"
    // rather than wrap it.
    for (const auto& c : refused)
        EXPECT_THROW(c.read(), PreferenceTypeError) << c.what;
}

// NaN and the two infinities have no JSON form. setDouble rejects them with std::invalid_argument,
// which is not one of the store's own error types, and stores nothing.
TEST_F(PreferencesStoreTest, NonFiniteRealsAreRefused)
{
    auto store = PreferencesStore::open(path());
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(store->setDouble(QStringLiteral("rate"), value), std::invalid_argument);
    EXPECT_FALSE(store->containsKey(QStringLiteral("rate")));
}

} // namespace
