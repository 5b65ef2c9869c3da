#pragma once

namespace norvelle {

// A screen reader reads every button, label, text field, spin box and
// progress bar of the program as the toolkit does, but told that it shows
// only while it is in view: the toolkit says a line scrolled out of the
// cart, or a field scrolled out of a form, shows, beyond the window.
// Widgets given a reading of their own (overrideAccessible) keep it. Call
// once the application exists; calling again changes nothing.
void readControlsAsShown();

} // namespace norvelle
