#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

class QWidget;

namespace norvelle {

struct TenantBackup;

// What the question shows of the backup, line by line: its company (or
// tenant id), its date, then its row counts.
QStringList restoreSummary(const TenantBackup& backup);

// Asks whether to restore the backup, showing its company (or tenant id),
// its date and its row counts; true only for the restore button.
QCoro::Task<bool> confirmRestore(QWidget* parent, const TenantBackup& backup);

} // namespace norvelle
