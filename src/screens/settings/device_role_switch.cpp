/*
 * Asks for confirmation with a text matching the target role, then stores the role and, when
 * returning to host, drops the stored link address. Afterwards it invalidates the deviceRole
 * provider. Any target other than "client" is treated as host. The page is tracked across the
 * dialog's await: if it is gone after confirmation, nothing is changed. Once the role is stored, a
 * missing page only skips the snack bar and the navigation.
 */
#include "screens/settings/device_role_switch.h"

#include "providers/app_providers.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/confirm_dialog.h"
#include "ui/snack_bar_host.h"

#include <QPointer>

namespace norvelle {

QCoro::Task<bool> switchDeviceRole(QWidget* page, AppContext& context, QString targetRole)
{
    // The dialog is awaited, and the page may be destroyed meanwhile, so later steps check this
    // guard instead of the raw pointer.
    QPointer<QWidget> self(page);
    const bool toClient = targetRole == u"client";
    ConfirmOptions question;
    if (toClient) {
        question.title = QStringLiteral("تحويل هذا الجهاز إلى عميل ويتر");
        question.text = QStringLiteral(
            "سيتوقف هذا الجهاز عن العمل كنظام كاشير مستقل، ويصبح طرفية طلبات. اربطه بجهاز كاشير رئيسي بعد ذلك من شاشة "
            "تسجيل الدخول (مسح رمز QR أو إدخال يدوي).");
    } else {
        question.title = QStringLiteral("تحويل هذا الجهاز إلى كاشير رئيسي");
        question.text = QStringLiteral("سيعود هذا الجهاز للعمل كنظام كاشير مستقل بقاعدة بياناته المحلية.");
    }
    const bool confirmed = co_await ConfirmDialog::ask(page, question);
    if (!confirmed || !self)
        co_return false;

    PreferencesStore& preferences = *context.providers.platform().preferences;
    // Records whether the role write itself succeeded, so the failure path can report the real
    // outcome.
    bool roleStored = false;
    try {
        preferences.setString(QStringLiteral("device_role"), targetRole);
        roleStored = true;
        if (!toClient) {
            preferences.remove(QStringLiteral("link_host_ip"));
            preferences.remove(QStringLiteral("link_host_port"));
        }
    } catch (const std::exception&) {
        // The graph must follow what was stored, even half of it.
        if (roleStored)
            context.providers.deviceRole.invalidate();
        if (self)
            context.snackBar.showMessage(QStringLiteral("تعذر إكمال تحويل الجهاز"), SnackBarHost::Kind::Error);
        // Answers true if the role was written even though removing the address failed, because
        // the device's role did change.
        co_return roleStored;
    }
    // Invalidated even when the page is gone, because the stored role has already changed.
    context.providers.deviceRole.invalidate();
    if (!self)
        co_return true;
    context.snackBar.showMessage(toClient ? QStringLiteral("تحوّل الجهاز إلى عميل. اذهب لشاشة تسجيل الدخول للربط.")
                                          : QStringLiteral("عاد الجهاز كاشيراً رئيسياً."),
                                 SnackBarHost::Kind::Success);
    // Only a device becoming a client leaves the page, since it must still be paired from the
    // sign-in screen.
    if (toClient)
        context.router.go(QStringLiteral("/login"));
    co_return true;
}

} // namespace norvelle
