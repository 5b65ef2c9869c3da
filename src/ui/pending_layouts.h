#pragma once

namespace norvelle {

// Lays out now what waits to be laid out: each round lays out one level
// further out (a line in its list, the list in its card, the card in its
// page), as requests posted while a round runs wait for the next one. For
// what must read where widgets will stand (a scroll to a form just filled,
// the room a page's tables take at their least).
void layOutWhatIsPending();

} // namespace norvelle
