#pragma once

// What a client device keeps of the main cashier: the rows the main cashier
// sends are written into the device's own database, by key, so that its
// screens read them as if they were local, and the company's name and logo
// into its preferences.
//
// Rows come already checked by the message decoder (ids, finite numbers,
// fixed texts); a list that stopped at a row it could not read stops the
// application there: the rows written before it stay, except in the tables
// step, which is written whole or not at all. Nothing the main cashier
// stops sending is deleted here, save a device's own table that carries the
// number of a main-cashier table under another id; a session of this device
// that the main cashier does not have, on a table where it has another one
// open, is closed.

#include "database/app_database.h"
#include "link/messages.h"
#include "platform/clock.h"
#include "platform/preferences_store.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace norvelle {

class LinkClientMirror {
public:
    LinkClientMirror(std::shared_ptr<AppDatabase> database, std::shared_ptr<PreferencesStore> preferences,
                     std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    // Each gives true when the message was applied to its end, false when
    // it stopped at a row it could not read.
    QCoro::Task<bool> applySnapshot(link::Snapshot snapshot);
    QCoro::Task<bool> applyTableState(link::TableState state);
    QCoro::Task<bool> applySessionItems(link::SessionItems items);

private:
    void applyHostSettings(const link::HostSettings& settings);

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace norvelle
