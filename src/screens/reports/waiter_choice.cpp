/*
 * Keeps a waiter chooser in step with the live staff list: each change reruns refresh. refresh
 * passes loading and error states through. Otherwise it lists the members whose role is exactly
 * "waiter", labelled by full name and keyed by id, in the staff list's order.
 */
#include "screens/reports/waiter_choice.h"

#include "providers/app_providers.h"
#include "screens/reports/watched_list.h"

namespace norvelle {

WaiterChoice::WaiterChoice(ProviderGraph& providers, QWidget* parent)
    : ListChoice(QStringLiteral("الويتر"), parent), m_providers(providers)
{
    watchList(this, providers.scope, providers.employees, [this] { refresh(); });
    refresh();
}

void WaiterChoice::refresh()
{
    const auto staff = snapshotOf(m_providers.employees.read());
    using State = ListSnapshot<LocalEmployee>::State;
    if (staff.state == State::Loading)
        return showLoading();
    if (staff.state == State::Error)
        return showError(staff.error);
    std::vector<Entry> waiters;
    for (const LocalEmployee& member : staff.rows)
        if (member.role == QLatin1String("waiter"))
            waiters.emplace_back(member.fullName, member.id);
    setEntries(waiters);
}

} // namespace norvelle
