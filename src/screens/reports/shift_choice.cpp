/*
 * Fills a list chooser from the live shifts list. Loading and error states pass straight to the
 * chooser. Otherwise each shift becomes an entry labelled by ReportTexts::shiftChoice and keyed by
 * its id, in the list's order.
 */
#include "screens/reports/shift_choice.h"

#include "screens/reports/list_choice.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/watched_list.h"

namespace norvelle {

void showShifts(ListChoice& choice, const LiveList<LocalShift>& shifts)
{
    const auto snapshot = snapshotOf(shifts);
    using State = ListSnapshot<LocalShift>::State;
    if (snapshot.state == State::Loading)
        return choice.showLoading();
    if (snapshot.state == State::Error)
        return choice.showError(snapshot.error);
    std::vector<ListChoice::Entry> entries;
    for (const LocalShift& shift : snapshot.rows)
        entries.emplace_back(ReportTexts::shiftChoice(shift), shift.id);
    choice.setEntries(entries);
}

} // namespace norvelle
