#pragma once

#include <QString>

namespace norvelle {

class PreferencesStore;

// The secret a waiter device shows in its hello to be admitted by this main
// cashier, and that the phone companion sends along. It is kept under
// "link_access_token" and made on first need: 128 random bits from the
// operating system's secure source, as 32 lower-case hexadecimal digits. A
// stored value that is empty or blank counts as none and is replaced.
//
// The token is a secret: never write it to a log.
//
// Throws PreferencesError when a new token cannot be stored; nothing is
// handed out then, so no device is ever shown a token the host will not know.
QString ensureLinkAccessToken(PreferencesStore& preferences);

} // namespace norvelle
