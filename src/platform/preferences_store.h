#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace norvelle {

// The preferences file cannot be read, set aside or written.
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A typed read found a value of another type under the key.
class PreferenceTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The application's key-value preferences. Keys are opaque texts (a "/" in a
// key is just a character). Values are held in memory and every change is
// written through at once to one JSON file, replaced atomically, so a crash
// never leaves half a file behind. The file is readable and writable by its
// owner only: it holds the link's access token. One instance is opened before
// the UI starts and shared by every service.
//
// Reads give no value for an absent key and throw PreferenceTypeError when the
// key holds another type (a whole number also reads as a double). Writes throw
// PreferencesError when the file cannot be written; the in-memory value is then
// left as it was, so memory and file never disagree.
//
// Values that change often and that the last moments before a crash may lose
// (the sign-in failure counts) are set with the deferred writes instead: the
// value changes in memory at once, and the file is written a moment later,
// away from the UI thread, once for every change made meanwhile.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // Loads the file at filePath; a missing file gives an empty store. A file
    // that is not a JSON object is renamed aside (filePath + ".corrupt", or
    // ".corrupt.N" when that name is taken), logged, and the store starts
    // empty. Throws PreferencesError when the file exists but cannot be read
    // or set aside: starting empty then would overwrite it at the first write.
    static std::shared_ptr<PreferencesStore> open(const QString& filePath);

    // A store without a file, for tests and tools.
    static std::shared_ptr<PreferencesStore> inMemory();

    // "preferences.json" in the application's data folder.
    static QString defaultFilePath();

    // Empty for an in-memory store.
    QString filePath() const { return m_filePath; }

    bool containsKey(const QString& key) const;
    // The keys that begin with the prefix, in no particular order.
    QStringList keysStartingWith(const QString& prefix) const;

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    // Throws std::invalid_argument for NaN and the infinities, which JSON cannot hold.
    void setDouble(const QString& key, double value);
    void setStringList(const QString& key, const QStringList& value);

    // Removing an absent key does nothing.
    void remove(const QString& key);

    // As setString, setStringList and remove, with the file written later
    // (see above). They never throw; a failed write is logged, and the next
    // write of the file, of any kind, carries the value again.
    void setStringDeferred(const QString& key, const QString& value);
    void setStringListDeferred(const QString& key, const QStringList& value);
    void removeDeferred(const QString& key);

    // Writes the changes still waiting and returns once they are in the file;
    // also done when the application quits and when the store goes.
    void flushDeferred();

    ~PreferencesStore() override;

Q_SIGNALS:
    // After a value was set to something new or removed, and written (for a
    // deferred change: once it is in memory).
    void changed(const QString& key);

private:
    struct FileWriter;

    PreferencesStore(QString filePath, nlohmann::json values);

    const nlohmann::json* find(const QString& key) const;
    void store(const QString& key, nlohmann::json value);
    void storeDeferred(const QString& key, std::optional<nlohmann::json> value);
    void writeFile();
    void writeDeferred();

    QString m_filePath;
    nlohmann::json m_values; // always an object
    // Counts the changes of m_values, so that a write knows whether a later
    // one already carried what it holds.
    quint64 m_version = 0;
    std::shared_ptr<FileWriter> m_writer;
    QTimer m_deferredWrite;
    std::vector<QFuture<void>> m_writesUnderWay;
};

} // namespace norvelle
