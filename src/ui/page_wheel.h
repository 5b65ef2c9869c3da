#pragma once

namespace norvelle {

// The mouse wheel scrolls the page, also over a drop-down or a date field:
// such a field changes only when the person opens it and chooses, or types
// on it while it has the focus, never because the page was being scrolled
// past it. Call once the application exists; calling again changes nothing.
void keepWheelForPages();

} // namespace norvelle
