#include "screens/settings/tenant_data_actions.h"

#include "platform/file_dialogs.h"
#include "providers/app_providers.h"
#include "providers/current_shift_notifier.h"
#include "screens/settings/clear_data_dialog.h"
#include "screens/settings/data_operation_flag.h"
#include "screens/settings/restore_confirmation.h"
#include "services/auth/auth_service.h"
#include "services/backup/tenant_backup_service.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/snack_bar_host.h"
#include "util/bidi_text.h"

#include <QDir>

namespace norvelle {

namespace {

bool isShown(const QPointer<QWidget>& page, AppContext& context)
{
    return page && (page->isVisible() || context.router.currentPage() == page);
}

void say(const QPointer<QWidget>& page, AppContext& context, const QString& text, bool error)
{
    if (isShown(page, context))
        context.snackBar.showMessage(text, error ? SnackBarHost::Kind::Error : SnackBarHost::Kind::Success);
}

QString backupErrorText(const std::exception& e)
{
    if (const auto* refused = dynamic_cast<const TenantBackupException*>(&e))
        return refused->message();
    return QString::fromUtf8(e.what());
}

// The company a backup is labelled with: the tenant's own record when it
// names one, else the name the settings show.
std::optional<QString> backupCompanyName(ProviderGraph& providers)
{
    for (const LocalBeneficiary& row : rowsOf(providers.currentBeneficiary.read()))
        if (!row.companyName.isEmpty())
            return row.companyName;
    return providers.companyName.read();
}

// The tenant's id when an operation may start: a tenant is signed in and no
// other operation runs.
std::optional<QString> idleTenant(ProviderGraph& providers)
{
    if (DataOperationFlag::instance().isSet())
        return std::nullopt;
    return providers.currentTenantId.read();
}

// Holds the application's data-operation flag for one operation.
class FlagHold {
public:
    FlagHold() : m_held(DataOperationFlag::instance().trySet()) {}
    ~FlagHold()
    {
        if (m_held)
            DataOperationFlag::instance().clear();
    }
    FlagHold(const FlagHold&) = delete;
    FlagHold& operator=(const FlagHold&) = delete;
    bool held() const { return m_held; }

private:
    bool m_held;
};

} // namespace

QString proposedBackupName(const LocalTimestamp& exportedAt)
{
    return QStringLiteral("norvelle_backup_") + exportedAt.toDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"))
           + QStringLiteral(".json");
}

QCoro::Task<void> exportTenantBackup(AppContext& context, std::shared_ptr<FileDialogs> dialogs, QPointer<QWidget> page)
{
    ProviderGraph& providers = context.providers;
    const std::optional<QString> tenant = idleTenant(providers);
    if (!tenant)
        co_return;
    const FlagHold flag; // nothing awaited since the check: it is held
    const std::shared_ptr<TenantBackupService> service = providers.tenantBackupService.read();
    try {
        auto backup = std::make_shared<const TenantBackupFile>(co_await service->exportFile(*tenant, backupCompanyName(providers)));
        if (!page)
            co_return;
        // Named first: g++ 12 cannot keep literals alive inside a co_await.
        const QString title = QStringLiteral("حفظ النسخة الاحتياطية");
        const QStringList filters{QStringLiteral("JSON (*.json)")};
        // The dialog opens in the Documents folder, not wherever the program
        // happened to be started from.
        QString proposed = proposedBackupName(backup->exportedAt);
        if (const std::optional<QString> documents = service->documentsDir())
            proposed = QDir(*documents).filePath(proposed);
        const std::optional<QString> path = co_await dialogs->chooseFileToSave(title, proposed, filters);
        if (!path || path->isEmpty())
            co_return;
        co_await TenantBackupService::saveTo(backup, *path);
        say(page, context,
            QStringLiteral("تم حفظ النسخة الاحتياطية (") + QString::number(backup->totalRows) + QStringLiteral(" سجل)"),
            false);
    } catch (const std::exception& e) {
        say(page, context, QStringLiteral("تعذّر إنشاء النسخة الاحتياطية: ") + backupErrorText(e), true);
    }
}

QCoro::Task<void> restoreTenantBackup(AppContext& context, std::shared_ptr<FileDialogs> dialogs, QPointer<QWidget> page)
{
    ProviderGraph& providers = context.providers;
    const std::optional<QString> tenant = idleTenant(providers);
    if (!tenant)
        co_return;
    const QString title = QStringLiteral("اختر ملف النسخة الاحتياطية (.json) أو قاعدة البيانات (.db)");
    const std::optional<QString> path = co_await dialogs->chooseFileToOpen(title, {});
    if (!path || path->isEmpty() || !page)
        co_return;
    const FlagHold flag;
    if (!flag.held())
        co_return; // another operation started while the dialog was open
    // The service of the moment: the graph may rebuild it, but this one keeps
    // its database for as long as the restore runs.
    const std::shared_ptr<TenantBackupService> service = providers.tenantBackupService.read();
    try {
        auto backup = std::make_shared<TenantBackup>(co_await service->loadSource(*path, *tenant));
        co_await TenantBackupService::validateInBackground(backup, *tenant);
        if (!isShown(page, context) || !co_await confirmRestore(page, *backup))
            co_return;
        const QString safetyCopy = co_await service->saveSafetyCopy(*tenant, backupCompanyName(providers));
        const qint64 rows = backup->totalRows();
        co_await service->restore(std::move(*backup), *tenant);
        backup.reset();
        // The rows the session stood on are gone: it ends, whether or not
        // the page is still there to say so.
        const std::shared_ptr<AuthService> auth = providers.authService.read();
        try {
            co_await auth->logout();
        } catch (const std::exception& e) {
            // The stored sign-in may outlive this run; this session ends anyway.
            qWarning("Sign-out after a restore failed: %s", e.what());
        }
        providers.currentUser.set(std::nullopt);
        context.router.go(QStringLiteral("/login"));
        context.snackBar.showMessage(QStringLiteral("تمت استعادة ") + QString::number(rows)
                                         + QStringLiteral(" سجل. سجّل الدخول مجدداً.\nنسخة أمان من البيانات السابقة: ")
                                         + isolateLeftToRight(safetyCopy),
                                     SnackBarHost::Kind::Success, 8000);
    } catch (const TenantBackupException& e) {
        say(page, context, e.message(), true);
    } catch (const std::exception& e) {
        say(page, context, QStringLiteral("تعذّرت الاستعادة: ") + QString::fromUtf8(e.what()), true);
    }
}

QCoro::Task<void> clearTenantData(AppContext& context, QPointer<QWidget> page)
{
    ProviderGraph& providers = context.providers;
    const std::optional<QString> tenant = idleTenant(providers);
    if (!tenant)
        co_return;
    if (!co_await ClearDataDialog::ask(page) || !isShown(page, context))
        co_return;
    const FlagHold flag;
    if (!flag.held())
        co_return;
    const std::shared_ptr<TenantBackupService> service = providers.tenantBackupService.read();
    try {
        const QString safetyCopy = co_await service->saveSafetyCopy(*tenant, backupCompanyName(providers));
        co_await service->clearOperationalData(*tenant);
        // The open shift was deleted with the rest: nobody may go on selling in it.
        const std::shared_ptr<CurrentShiftNotifier> shift = providers.currentShift.read();
        co_await shift->checkOpenShift();
        say(page, context, QStringLiteral("تم تفريغ البيانات. نسخة أمان: ") + isolateLeftToRight(safetyCopy), false);
    } catch (const std::exception& e) {
        say(page, context, QStringLiteral("تعذّر تفريغ البيانات: ") + backupErrorText(e), true);
    }
}

} // namespace norvelle
