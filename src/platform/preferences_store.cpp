/*
 * Holds the preferences as one JSON object in memory and mirrors it to an owner-only file through
 * a shared FileWriter. The immediate setters go through store, which writes the whole object on
 * the calling thread and restores the old value if the write throws. The deferred setters go
 * through storeDeferred, which starts a single-shot timer; on its timeout the object is dumped and
 * the write is handed to a worker thread. Every change bumps m_version, and FileWriter skips any
 * write that is not newer than the last one written. flushDeferred waits for the writes under way
 * and writes again only when the file lags.
 */
#include "platform/preferences_store.h"

#include "util/outside_json.h"
#include "util/owner_only_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace norvelle {

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

nlohmann::json stringArray(const QStringList& texts)
{
    auto array = nlohmann::json::array();
    for (const auto& item : texts)
        array.push_back(utf8(item));
    return array;
}

[[noreturn]] void throwTypeError(const QString& key, const char* expected)
{
    throw PreferenceTypeError(
        QStringLiteral("Preference \"%1\" does not hold %2").arg(key, QLatin1String(expected)).toStdString());
}

// Where a file that did not parse is kept: the first free of NAME.corrupt,
// NAME.corrupt.1, NAME.corrupt.2, ...
QString asideName(const QString& filePath)
{
    const QString base = filePath + QStringLiteral(".corrupt");
    QString candidate = base;
    // For example, with NAME.corrupt and NAME.corrupt.1 taken, the loop tries .1 and then .2, and
    // returns NAME.corrupt.2.
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

// How long deferred changes gather before the file is written with them all.
constexpr std::chrono::milliseconds kDeferredWriteDelay(200);

constexpr QFileDevice::Permissions kPreferencesFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

// Writes the file for the UI thread and the background writes alike: one
// write at a time, and never a content older than the one already written.
struct PreferencesStore::FileWriter {
    explicit FileWriter(QString filePath) : path(std::move(filePath)) {}

    // Throws PreferencesError; the file then stays as it was.
    void write(const std::string& text, quint64 version)
    {
        const std::lock_guard lock(mutex);
        // A version at or below the last one written is already in the file or superseded, so it
        // is dropped; a background write that finishes after a newer synchronous one leaves the
        // newer file in place.
        if (version <= written)
            return;
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw PreferencesError(QStringLiteral("Cannot write preferences file %1: cannot create folder %2")
                                       .arg(path, folder)
                                       .toStdString());
        try {
            writeOwnerOnlyFile(path, QByteArray::fromStdString(text));
        } catch (const std::runtime_error& e) {
            throw PreferencesError(e.what());
        }
        // The version is recorded only after the write succeeds, so a failed version can be
        // written again later.
        written = version;
    }

    bool holds(quint64 version)
    {
        const std::lock_guard lock(mutex);
        // True when a write at this version, or a later one, has already reached the file.
        return written >= version;
    }

    const QString path;
    std::mutex mutex;
    quint64 written = 0;
};

PreferencesStore::PreferencesStore(QString filePath, nlohmann::json values)
    : m_filePath(std::move(filePath)), m_values(std::move(values))
{
    if (!m_filePath.isEmpty())
        m_writer = std::make_shared<FileWriter>(m_filePath);
    m_deferredWrite.setSingleShot(true);
    m_deferredWrite.setInterval(kDeferredWriteDelay);
    connect(&m_deferredWrite, &QTimer::timeout, this, &PreferencesStore::writeDeferred);
    // Without an application object there is no quit hook, and the destructor's flush covers the
    // deferred changes.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PreferencesStore::flushDeferred);
}

PreferencesStore::~PreferencesStore()
{
    flushDeferred();
}

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString& filePath)
{
    if (filePath.isEmpty())
        throw PreferencesError("No preferences file path given");

    QFile file(filePath);
    // A missing file is not created here; the first write creates it and its folder.
    if (!file.exists())
        return std::shared_ptr<PreferencesStore>(new PreferencesStore(filePath, nlohmann::json::object()));
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError(
            QStringLiteral("Cannot read preferences file %1: %2").arg(filePath, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    file.close();

    // A file written before it was kept owner-only is narrowed now, not only
    // at its next write: it holds the link's access token.
    const QFileDevice::Permissions wider =
        file.permissions() & ~(kPreferencesFileMode | QFileDevice::ReadUser | QFileDevice::WriteUser);
    if (wider != QFileDevice::Permissions() && !file.setPermissions(kPreferencesFileMode))
        qWarning().noquote() << "Preferences file" << filePath << "cannot be made owner-only:" << file.errorString();

    // Only a JSON object is accepted; an array, a number or any other value sends the file aside.
    auto values = parseOutsideJson<nlohmann::json>(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (values.is_object())
        return std::shared_ptr<PreferencesStore>(new PreferencesStore(filePath, std::move(values)));

    const QString aside = asideName(filePath);
    if (!QFile::rename(filePath, aside))
        throw PreferencesError(
            QStringLiteral("Preferences file %1 is not a JSON object and cannot be moved aside to %2")
                .arg(filePath, aside)
                .toStdString());
    qWarning().noquote() << "Preferences file" << filePath << "is not a JSON object; kept as" << aside
                         << "and starting with empty preferences";
    return std::shared_ptr<PreferencesStore>(new PreferencesStore(filePath, nlohmann::json::object()));
}

std::shared_ptr<PreferencesStore> PreferencesStore::inMemory()
{
    return std::shared_ptr<PreferencesStore>(new PreferencesStore(QString(), nlohmann::json::object()));
}

QString PreferencesStore::defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.json"));
}

const nlohmann::json* PreferencesStore::find(const QString& key) const
{
    const auto it = m_values.find(utf8(key));
    // The pointer refers into m_values and stays good only while that key is left unchanged.
    return it == m_values.end() ? nullptr : &*it;
}

bool PreferencesStore::containsKey(const QString& key) const
{
    return find(key) != nullptr;
}

QStringList PreferencesStore::keysStartingWith(const QString& prefix) const
{
    const std::string start = utf8(prefix);
    QStringList keys;
    // Keys are kept sorted: those with the prefix follow one another.
    const auto& object = m_values.get_ref<const nlohmann::json::object_t&>();
    // For example, the prefix "sync/" starts at the first key not below "sync/" and stops at the
    // first key without it, such as "theme".
    for (auto it = object.lower_bound(start); it != object.end() && it->first.starts_with(start); ++it)
        keys.append(fromUtf8(it->first));
    return keys;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const
{
    const auto* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throwTypeError(key, "a text");
    return fromUtf8(value->get_ref<const std::string&>());
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const
{
    const auto* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throwTypeError(key, "a boolean");
    return value->get<bool>();
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const
{
    const auto* value = find(key);
    if (!value)
        return std::nullopt;
    // The parser reads non-negative whole numbers as unsigned.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        // For example, 2^63 does not fit a qint64 and is reported as a type error rather than
        // wrapping.
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            throwTypeError(key, "a 64-bit whole number");
        return qint64(n);
    }
    // Negative whole numbers arrive here as signed; a fraction such as 1.5 is rejected.
    if (!value->is_number_integer())
        throwTypeError(key, "a whole number");
    return value->get<qint64>();
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const
{
    const auto* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throwTypeError(key, "a number");
    return value->get<double>();
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const
{
    const auto* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throwTypeError(key, "a list of texts");
    QStringList list;
    list.reserve(qsizetype(value->size()));
    for (const auto& item : *value) {
        if (!item.is_string())
            throwTypeError(key, "a list of texts");
        list.append(fromUtf8(item.get_ref<const std::string&>()));
    }
    return list;
}

void PreferencesStore::setString(const QString& key, const QString& value)
{
    store(key, utf8(value));
}

void PreferencesStore::setBool(const QString& key, bool value)
{
    store(key, value);
}

void PreferencesStore::setInt(const QString& key, qint64 value)
{
    // Held as a signed JSON integer in memory; once parsed back from the file, a non-negative
    // value is unsigned, which getInt handles.
    store(key, std::int64_t(value));
}

void PreferencesStore::setDouble(const QString& key, double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument(
            QStringLiteral("Preference \"%1\" cannot hold a non-finite number").arg(key).toStdString());
    store(key, value);
}

void PreferencesStore::setStringList(const QString& key, const QStringList& value)
{
    store(key, stringArray(value));
}

void PreferencesStore::store(const QString& key, nlohmann::json value)
{
    const std::string name = utf8(key);
    std::optional<nlohmann::json> previous;
    // An equal value of the same type is a no-op: no write, no version bump and no signal.
    if (const auto it = m_values.find(name); it != m_values.end()) {
        // json's == treats 1 and 1.0 alike; a change of type is a change.
        if (it->type() == value.type() && *it == value)
            return;
        previous = *it;
    }
    // The value changes before the write because the file is dumped from m_values.
    m_values[name] = std::move(value);
    ++m_version;
    try {
        writeFile();
    } catch (...) {
        if (previous)
            m_values[name] = std::move(*previous);
        else
            m_values.erase(name);
        ++m_version;
        throw;
    }
    Q_EMIT changed(key);
}

void PreferencesStore::remove(const QString& key)
{
    const std::string name = utf8(key);
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return;
    // The old value is moved out before erasing so that a failed write can put it back.
    nlohmann::json previous = std::move(*it);
    m_values.erase(it);
    ++m_version;
    try {
        writeFile();
    } catch (...) {
        m_values[name] = std::move(previous);
        ++m_version;
        throw;
    }
    Q_EMIT changed(key);
}

void PreferencesStore::setStringDeferred(const QString& key, const QString& value)
{
    storeDeferred(key, nlohmann::json(utf8(value)));
}

void PreferencesStore::setStringListDeferred(const QString& key, const QStringList& value)
{
    storeDeferred(key, stringArray(value));
}

void PreferencesStore::removeDeferred(const QString& key)
{
    storeDeferred(key, std::nullopt);
}

void PreferencesStore::storeDeferred(const QString& key, std::optional<nlohmann::json> value)
{
    const std::string name = utf8(key);
    const auto it = m_values.find(name);
    // Removing an absent key, like setting an equal value, changes nothing and starts no timer.
    if (!value) {
        if (it == m_values.end())
            return;
        m_values.erase(it);
    } else {
        if (it != m_values.end() && it->type() == value->type() && *it == *value)
            return;
        m_values[name] = std::move(*value);
    }
    ++m_version;
    // A running timer is not restarted, so for a stream of changes the write is dispatched about
    // 200 ms after the first change, not the last.
    if (m_writer && !m_deferredWrite.isActive())
        m_deferredWrite.start();
    Q_EMIT changed(key);
}

void PreferencesStore::writeFile()
{
    if (!m_writer)
        return;
    // The whole object is rewritten each time, indented by two spaces and ending with a newline.
    m_writer->write(m_values.dump(2) + '\n', m_version);
    // What was deferred went with it.
    m_deferredWrite.stop();
}

void PreferencesStore::writeDeferred()
{
    if (!m_writer)
        return;
    // Finished futures are dropped first, so the list keeps only writes still running.
    std::erase_if(m_writesUnderWay, [](const QFuture<void>& write) { return write.isFinished(); });
    // The text is made here, where the values live; the disk is left to
    // another thread.
    m_writesUnderWay.push_back(QtConcurrent::run(
        [writer = m_writer, text = m_values.dump(2) + '\n', version = m_version] {
            try {
                writer->write(text, version);
            } catch (const std::exception& e) {
                // A failure is only logged; the version stays unwritten, so the next write or
                // flush carries the values again.
                qWarning().noquote() << "Deferred preferences write failed:" << e.what();
            }
        }));
}

void PreferencesStore::flushDeferred()
{
    // The timer stops first, so no new background write starts while this waits.
    m_deferredWrite.stop();
    for (QFuture<void>& write : m_writesUnderWay)
        write.waitForFinished();
    m_writesUnderWay.clear();
    // Nothing is left to do once the file holds m_version; a failed background write leaves the
    // file behind, and the write below brings it up to date.
    if (!m_writer || m_writer->holds(m_version))
        return;
    try {
        // Errors are logged rather than thrown because this runs from the destructor and from the
        // quit signal.
        m_writer->write(m_values.dump(2) + '\n', m_version);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Preferences write failed:" << e.what();
    }
}

} // namespace norvelle
