#pragma once

namespace norvelle {

// The kit's one handler of what the toolkit tells a screen reader (every
// accessibility event, on its way to the platform's bridge): from now on
// each event goes out with a hidden field's text as the field shows it
// (hidden_text.h) and a field's caret after its focus (caret_after_focus.h);
// a focus given up to no one is not told as taken; what waits for a reader
// to catch up (reader_lull.h) counts it; and a view's item it names is kept
// among those a reader may stand on (exposed_view_accessible.h).
// Call once the application exists; calling again changes nothing.
void handleAccessibilityUpdates();

} // namespace norvelle
