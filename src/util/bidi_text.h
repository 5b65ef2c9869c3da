#pragma once

#include <QString>

namespace norvelle {

// How a number, a date or a code keeps its place and its order in a text
// with Arabic words. Left alone, the bidirectional algorithm reads digits
// after an Arabic word as Arabic numbers, which a dash does not join
// ("2026-12-15" shows as "15-12-2026"), and a Latin letter draws the digits,
// brackets and punctuation after it into its own run.

// A left-to-right run (a file path, an invoice number, an address) to be put
// into an Arabic sentence. The run comes back between a left-to-right isolate
// and its closing mark, so the sentence's direction cannot scatter its
// slashes and dashes, and nothing in the run can reorder the sentence: the
// run's own direction controls (embeddings, overrides, isolates) are dropped,
// since a stray one would leak out or disguise the run. An empty run stays
// empty.
QString isolateLeftToRight(const QString& run);

// A number written with its sign in front ("-12.50", "+0.75"), to stand in
// or beside Arabic text: a right-to-left line would move the sign behind the
// digits ("12.50-"), so a signed number comes back isolated left to right.
// A number without a sign needs nothing and comes back as it is.
QString keepSignInFront(const QString& number);

} // namespace norvelle
