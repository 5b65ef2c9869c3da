#pragma once

namespace norvelle {

// How a screen reader reads a stack of pages (the router's, a page's
// alternatives, a dialog's modes): as the plain container it is, which a
// reader passes over, not as a "layered pane" that it names, unnamed, on
// every way into a page. Call once the application exists; calling again
// changes nothing.
void readStacksAsContainers();

} // namespace norvelle
