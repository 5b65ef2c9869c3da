/*
 * Loads the favourite ids once from a JSON array in preferences, keeping only the first occurrence
 * of each id and turning items that are not strings into their JSON text. toggle() adds or removes
 * an id, emits changed, then writes the whole list back as canonical JSON. A malformed or
 * non-array value gives an empty list and stays in the store until the next toggle overwrites it.
 */
#include "providers/favorites_notifier.h"

#include "util/canonical_json.h"

#include <nlohmann/json.hpp>

namespace norvelle {

namespace {

const QString kKey = QStringLiteral("favorite_product_ids");

QString textOf(const nlohmann::json& item)
{
    if (item.is_string())
        return QString::fromStdString(item.get<std::string>());
    return QString::fromStdString(item.dump()); // 12 → "12", true → "true"
}

} // namespace

FavoritesNotifier::FavoritesNotifier(std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
{
    std::optional<QString> stored;
    try {
        stored = m_preferences->getString(kKey);
    } catch (const PreferenceTypeError&) {
        return; // something else under the key: no favourites, the value stays
    }
    if (!stored || stored->isEmpty())
        return;
    // With exceptions off, invalid text gives a discarded value, which is not an array and so is
    // ignored.
    const nlohmann::json list = nlohmann::json::parse(stored->toStdString(), nullptr, false);
    if (!list.is_array())
        return;
    for (const auto& item : list) {
        const QString id = textOf(item);
        if (!m_ids.contains(id))
            m_ids << id;
    }
}

void FavoritesNotifier::toggle(const QString& productId)
{
    QStringList next = m_ids;
    if (!next.removeOne(productId))
        next << productId;
    // The state moves first, so quick toggles build on each other.
    m_ids = next;
    Q_EMIT changed();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& id : next)
        list.push_back(id.toStdString());
    m_preferences->setString(kKey, QString::fromStdString(canonicalJson(list)));
}

} // namespace norvelle
