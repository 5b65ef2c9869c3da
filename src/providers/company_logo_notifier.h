#pragma once

#include "platform/preferences_store.h"

#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>

namespace norvelle {

// The company logo shown and printed: the main cashier's own, or on a client
// the copy of its main cashier's, which a client cannot change.
class CompanyLogoNotifier : public QObject {
    Q_OBJECT
public:
    CompanyLogoNotifier(std::shared_ptr<PreferencesStore> preferences, bool isClientDevice);

    const std::optional<QByteArray>& state() const { return m_logo; }
    void setLogo(const QByteArray& bytes);
    void removeLogo();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    bool m_isClient;
    std::optional<QByteArray> m_logo;
};

} // namespace norvelle
