#pragma once

namespace norvelle {

// How a screen reader reads the areas that scroll: the part in view, then
// the scroll bars that show. The parts come and go as the content grows and
// shrinks (ten lines in a cart show a scroll bar, an empty cart none), so a
// reader may ask for a part by a count it read before: such a part is none.
// (The toolkit's own reading took it from past the end of its list and
// crashed.) Call once the application exists; calling again changes
// nothing.
void readScrollAreasSafely();

} // namespace norvelle
