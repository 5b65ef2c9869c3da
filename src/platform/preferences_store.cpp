#include "platform/preferences_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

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
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n);
    return candidate;
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath, nlohmann::json values)
    : m_filePath(std::move(filePath)), m_values(std::move(values))
{
}

std::shared_ptr<PreferencesStore> PreferencesStore::open(const QString& filePath)
{
    if (filePath.isEmpty())
        throw PreferencesError("No preferences file path given");

    QFile file(filePath);
    if (!file.exists())
        return std::shared_ptr<PreferencesStore>(new PreferencesStore(filePath, nlohmann::json::object()));
    if (!file.open(QIODevice::ReadOnly))
        throw PreferencesError(
            QStringLiteral("Cannot read preferences file %1: %2").arg(filePath, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    file.close();

    auto values = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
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
    return it == m_values.end() ? nullptr : &*it;
}

bool PreferencesStore::containsKey(const QString& key) const
{
    return find(key) != nullptr;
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
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            throwTypeError(key, "a 64-bit whole number");
        return qint64(n);
    }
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
    auto array = nlohmann::json::array();
    for (const auto& item : value)
        array.push_back(utf8(item));
    store(key, std::move(array));
}

void PreferencesStore::store(const QString& key, nlohmann::json value)
{
    const std::string name = utf8(key);
    std::optional<nlohmann::json> previous;
    if (const auto it = m_values.find(name); it != m_values.end()) {
        // json's == treats 1 and 1.0 alike; a change of type is a change.
        if (it->type() == value.type() && *it == value)
            return;
        previous = *it;
    }
    m_values[name] = std::move(value);
    try {
        writeFile();
    } catch (...) {
        if (previous)
            m_values[name] = std::move(*previous);
        else
            m_values.erase(name);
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
    nlohmann::json previous = std::move(*it);
    m_values.erase(it);
    try {
        writeFile();
    } catch (...) {
        m_values[name] = std::move(previous);
        throw;
    }
    Q_EMIT changed(key);
}

void PreferencesStore::writeFile() const
{
    if (m_filePath.isEmpty())
        return;
    const auto fail = [this](const QString& why) {
        throw PreferencesError(
            QStringLiteral("Cannot write preferences file %1: %2").arg(m_filePath, why).toStdString());
    };
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create folder %1").arg(folder));

    const std::string text = m_values.dump(2) + '\n';
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
}

} // namespace norvelle
