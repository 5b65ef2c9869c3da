#pragma once

class QTabBar;

namespace norvelle {

// How a screen reader reads a bar of tabs: each tab where the bar draws it,
// showing only while the bar has it in view (a bar too narrow for its tabs
// scrolls them under its arrows), pressed to open it; then the bar's arrows,
// named by the way each moves the tabs (nameTabArrowsByDirection). A reader
// coming to the bar hears its current tab.
void readTabsAsShown(QTabBar* bar);

} // namespace norvelle
