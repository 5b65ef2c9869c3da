#pragma once

#include <QString>

namespace norvelle::testing {

// The tenant the screen tests sign in to.
inline const QString kTenant = QStringLiteral("t1");

} // namespace norvelle::testing
