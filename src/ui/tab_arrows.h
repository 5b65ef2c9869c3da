#pragma once

class QTabBar;

namespace norvelle {

// Names the arrows a tab bar shows when its tabs do not fit by the way each
// moves the tabs in view, as it is drawn: the arrow drawn pointing left is
// "مرّر لليسار". (The toolkit names them after its own left and right, which
// a right-to-left bar draws the other way round.)
void nameTabArrowsByDirection(QTabBar* bar);

} // namespace norvelle
