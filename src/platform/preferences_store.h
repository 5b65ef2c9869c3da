#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>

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
// never leaves half a file behind. One instance is opened before the UI starts
// and shared by every service.
//
// Reads give no value for an absent key and throw PreferenceTypeError when the
// key holds another type (a whole number also reads as a double). Writes throw
// PreferencesError when the file cannot be written; the in-memory value is then
// left as it was, so memory and file never disagree.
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

Q_SIGNALS:
    // After a value was set to something new or removed, and written.
    void changed(const QString& key);

private:
    PreferencesStore(QString filePath, nlohmann::json values);

    const nlohmann::json* find(const QString& key) const;
    void store(const QString& key, nlohmann::json value);
    void writeFile() const;

    QString m_filePath;
    nlohmann::json m_values; // always an object
};

} // namespace norvelle
