#pragma once

#include "util/local_timestamp.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

namespace norvelle {

struct AppContext;
class FileDialogs;

// The three operations of the data-management card. Each runs only when no
// other is running (DataOperationFlag) and on its own, not as part of the
// page that started it: messages and dialogs need the page, but a restore
// that finishes after the page was closed still ends the session.

// Saves the tenant's rows to a file the user names.
QCoro::Task<void> exportTenantBackup(AppContext& context, std::shared_ptr<FileDialogs> dialogs, QPointer<QWidget> page);
// Replaces the tenant's rows with those of a backup file or a database file,
// after a confirmation and a safety copy, then signs out.
QCoro::Task<void> restoreTenantBackup(AppContext& context, std::shared_ptr<FileDialogs> dialogs, QPointer<QWidget> page);
// Deletes the tenant's operational data after the typed confirmation and a
// safety copy.
QCoro::Task<void> clearTenantData(AppContext& context, QPointer<QWidget> page);

// "norvelle_backup_yyyyMMdd_HHmm.json" for a backup taken at that moment.
QString proposedBackupName(const LocalTimestamp& exportedAt);

} // namespace norvelle
