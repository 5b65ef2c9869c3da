/*
 * Lists the staff accounts through a live table model that follows the employees provider, shown
 * in a list view with edit and delete buttons in each row. Each button emits a signal that carries
 * the account from its row, and the panel that owns the card acts on it.
 */
#include "screens/users/users_table_card.h"

#include "models/staff_roles.h"
#include "providers/app_providers.h"
#include "ui/live_list_view.h"
#include "ui/row_actions.h"

namespace norvelle {

UsersTableCard::UsersTableCard(ProviderGraph& providers, QWidget* parent)
    : Card(QStringLiteral("حسابات الموظفين الحالية"), parent)
{
    // Column order matters elsewhere. kActionColumn (4) is the fifth column, "خيارات", which has
    // no text of its own. setRowNameColumns picks columns 0 and 2, the name and the role. The role
    // column is shown in the success tone for admins, and a missing phone shows as "-".
    m_accounts = new LiveTableModel<LocalEmployee>(
        {
            {QStringLiteral("الاسم الكامل"), [](const LocalEmployee& e) { return e.fullName; }, {},
             Qt::AlignVCenter | Qt::AlignLeading, true},
            {QStringLiteral("اسم المستخدم"), [](const LocalEmployee& e) { return e.username; }},
            {QStringLiteral("الدور"), [](const LocalEmployee& e) { return StaffRoles::tableLabel(e.role); },
             [](const LocalEmployee& e) { return e.role == StaffRoles::kAdmin ? TextTone::Success : TextTone::Normal; }},
            {QStringLiteral("الهاتف"), [](const LocalEmployee& e) { return e.phone.value_or(QStringLiteral("-")); }},
            {QStringLiteral("خيارات"), {}},
        },
        this);
    m_list = new LiveListView(m_accounts, QStringLiteral("لا يوجد موظفون مسجلون حالياً"));
    // Each row's action cell is built by rowActions for that row index.
    m_list->setCellWidgets(kActionColumn, [this](int row) { return rowActions(row); });
    // A row's buttons tell it by the name and the role.
    m_list->setRowNameColumns({0, 2});
    // Long names give way before a row's buttons leave the card.
    m_list->setYieldingColumns({0, 1});
    addWidget(m_list);
    // The model is hooked to providers.employees under providers.scope once the view exists, so
    // rows come from the provider and not from this card.
    m_accounts->follow(providers.scope, providers.employees);
}

QWidget* UsersTableCard::rowActions(int row)
{
    // The account is copied, and each lambda holds its own copy. The signal therefore carries the
    // row as it was when the buttons were made, not whatever later sits at this index.
    const LocalEmployee account = m_accounts->rowAt(row);
    return makeEditDeleteButtons([this, account] { Q_EMIT editRequested(account); },
                                 [this, account] { Q_EMIT deleteRequested(account); });
}

} // namespace norvelle
