#pragma once

#include <functional>

class QAbstractButton;

namespace norvelle {

// Lets a check-style button (a check box, a chip, a choice, a tab) show a
// state that its owner keeps. Whatever changes the button's state asks the
// owner for that state through `asked`: a tap, the space bar, a screen
// reader's toggle or a plain setChecked() alike, so the page never shows one
// thing and does another. The button then shows what `held` answers, so an
// owner that refuses (or takes no notice of) a change leaves it as it was.
// `held` is read at every change: the owner sets its state before it sets
// the button, and its own setChecked() calls are not asked back.
void followCheckState(QAbstractButton* button, std::function<bool()> held, std::function<void(bool wanted)> asked);

} // namespace norvelle
