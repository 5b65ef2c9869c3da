#include "screens/users/users_panel.h"

#include "providers/app_providers.h"
#include "screens/users/user_form_card.h"
#include "screens/users/users_table_card.h"
#include "ui/escape_key.h"
#include "ui/keys_back_to_row.h"
#include "ui/responsive.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/confirm_dialog.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/panes.h"
#include "ui/snack_bar_host.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

UsersPanel::UsersPanel(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_header(new PageHeader(QStringLiteral("إدارة مستخدمي الكاشير والصلاحيات"), IconGlyph::Back,
                              QStringLiteral("العودة للرئيسية (ESC)"))),
      m_form(new UserFormCard(frame)),
      m_table(new UsersTableCard(context.providers)),
      m_panels(new Panes(Responsive::panelsSideBySideFrom,
                         {QStringLiteral("بيانات الموظف"), QStringLiteral("حسابات الموظفين")}))
{
    // The form scrolls in its own area, beside the table or above it,
    // however many accounts there are; the table scrolls within itself.
    // Where the window is too short for the form whole beside the table,
    // the two show one at a time.
    m_formArea = m_panels->addScrollingPart(m_form, 4);
    m_panels->addPart(m_table, 6);
    m_panels->measure(frame);
    m_panels->keepWhole(m_form);

    QVBoxLayout* layout = columnUnderHeader(this, m_header, frame);
    layout->addWidget(m_panels, 1);

    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    backOnEscape(this, m_header->backButton());
    connect(m_form, &UserFormCard::saveRequested, this,
            [this] { fireAndForget(saveUser(), QStringLiteral("Staff write error")); });
    connect(m_table, &UsersTableCard::editRequested, this, [this](const LocalEmployee& account) {
        m_form->startEditing(account);
        // The keys go to the form it filled, which comes into view: the
        // edit goes on there, not on the row's button.
        m_panels->showPartOf(m_form, m_form->fullNameEdit());
    });
    connect(m_table, &UsersTableCard::deleteRequested, this, [this](const LocalEmployee& account) {
        fireAndForget(deleteUser(account), QStringLiteral("Staff deletion error"));
    });
}

QCoro::Task<void> UsersPanel::saveUser()
{
    if (!m_form->validate())
        co_return;
    const std::optional<LocalEmployee> actor = m_context.providers.currentUser.read();
    if (!actor)
        co_return; // signed out under the page; the gate is about to close it
    QPointer<UsersPanel> self(this);
    SnackBarHost& snackBar = m_context.snackBar;
    std::shared_ptr<StaffService> service = m_context.providers.staffService.read();
    m_form->setBusy(true);
    const StaffForm form = m_form->values();
    const WriteResult result = co_await service->saveUser(form, *actor);
    if (!self)
        co_return;
    m_form->setBusy(false);
    if (result.success) {
        m_form->reset();
        // An edit ends where it started, on the row's "تعديل", not on the emptied form.
        if (form.editingId)
            keysBackToRowOnceRead(m_table->listView(), m_table->model(), UsersTableCard::kActionColumn,
                                  *form.editingId, m_form,
                                  [this](QWidget* rowButton) { m_panels->showPartOf(m_table, rowButton); });
    }
    snackBar.showMessage(result.message, result.success ? SnackBarHost::Kind::Success : SnackBarHost::Kind::Error);
}

QCoro::Task<void> UsersPanel::deleteUser(LocalEmployee account)
{
    SnackBarHost& snackBar = m_context.snackBar;
    std::optional<LocalEmployee> actor = m_context.providers.currentUser.read();
    if (!actor)
        co_return;
    // What the row alone refuses is said at once, without a question first.
    if (const auto refused = StaffService::deletionRefusal(account, *actor)) {
        snackBar.showMessage(*refused, SnackBarHost::Kind::Error);
        co_return;
    }
    QPointer<UsersPanel> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("تأكيد الحذف");
    // The name as typed, isolated so that a Latin name keeps the sentence in order.
    question.text = QStringLiteral("هل تريد حذف حساب الموظف \u2068") + account.fullName + QStringLiteral("\u2069؟");
    question.confirmText = QStringLiteral("حذف");
    question.destructive = true;
    const bool confirmed = co_await ConfirmDialog::ask(this, question);
    if (!self || !confirmed)
        co_return;
    // The user may have signed out or changed while the question was open.
    actor = m_context.providers.currentUser.read();
    if (!actor)
        co_return;
    std::shared_ptr<StaffService> service = m_context.providers.staffService.read();
    const WriteResult result = co_await service->deleteUser(account.id, *actor);
    if (!self)
        co_return;
    // Both a deletion and its refusal are shown in red.
    snackBar.showMessage(result.message, SnackBarHost::Kind::Error);
}

} // namespace norvelle
