#pragma once

#include "platform/preferences_store.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace norvelle {

// The favourite products of this installation (one set for every user and
// tenant), kept in the preference "favorite_product_ids" as a JSON array.
class FavoritesNotifier : public QObject {
    Q_OBJECT
public:
    explicit FavoritesNotifier(std::shared_ptr<PreferencesStore> preferences);

    // The ids in the order they were added.
    const QStringList& state() const { return m_ids; }
    bool contains(const QString& productId) const { return m_ids.contains(productId); }
    // Adds the id, or removes it when present; an id added again goes last.
    void toggle(const QString& productId);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    QStringList m_ids;
};

} // namespace norvelle
