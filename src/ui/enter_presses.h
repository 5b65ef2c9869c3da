#pragma once

class QAbstractButton;

namespace norvelle {

// A card acts on Enter as on Space: a cashier at the keyboard presses Enter
// on what has the focus, as lists and the tiles of a grid take it. A held
// Enter presses it once; a card turned off (its work runs) takes nothing.
void pressOnEnter(QAbstractButton* card);

} // namespace norvelle
