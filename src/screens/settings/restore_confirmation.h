#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace norvelle {

struct TenantBackup;

// Asks whether to restore the backup, showing its company (or tenant id),
// its date and its row counts; true only for the restore button.
QCoro::Task<bool> confirmRestore(QWidget* parent, const TenantBackup& backup);

} // namespace norvelle
