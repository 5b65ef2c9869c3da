#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace norvelle {

// What decides which areas the home menu offers, read afresh each time.
struct HomeAccess {
    bool isClientDevice = false;
    bool shiftOpen = false;
    std::function<bool(const QString& code)> hasPermission;
    bool restaurantAccess = false;
    bool inventoryAccess = false;
};

// One card of the home menu: the area it opens, the function key that opens
// it too ("F1", or empty), and whether it opens it now; when it does not,
// why, as the key says it.
struct MenuEntry {
    QString title;
    QString subtitle;
    QString route;
    bool enabled = false;
    QString key;
    QString refusal;

    bool operator==(const MenuEntry&) const = default;
};

// The cards in their order. A client device works only on tables and its
// settings; the stock areas appear only to those given them.
std::vector<MenuEntry> homeMenuEntries(const HomeAccess& access);

// What a function key does: push a route, or refuse with a text. Exactly one
// of the two is set.
struct KeyOutcome {
    QString route;
    QString refusal;
};

// The outcome of a function key (a Qt::Key), or none for any other key. The
// keys follow the permissions and the shift alone, not the device role, so
// they also reach areas whose cards a client device does not show.
std::optional<KeyOutcome> homeKeyOutcome(int key, const HomeAccess& access);

// The refusal of an area the user has no permission for.
QString permissionRefusal(const QString& screenName);
// The refusal of an area that also needs an open shift: the missing shift
// comes first.
QString permissionOrShiftRefusal(bool noShift, const QString& screenName);

} // namespace norvelle
