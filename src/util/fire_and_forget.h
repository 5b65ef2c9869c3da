#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace norvelle {

// Starts work that nobody waits for. Nothing fails silently: an exception
// ends up in the debug log as "<label>: <error>".
void fireAndForget(QCoro::Task<void> task, QString label);

} // namespace norvelle
