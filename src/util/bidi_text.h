#pragma once

#include <QString>

namespace norvelle {

// A left-to-right run (a file path, an invoice number, an address) to be put
// into an Arabic sentence. The run comes back between a left-to-right isolate
// and its closing mark, so the sentence's direction cannot scatter its
// slashes and dashes, and nothing in the run can reorder the sentence: the
// run's own direction controls (embeddings, overrides, isolates) are dropped,
// since a stray one would leak out or disguise the run. An empty run stays
// empty.
QString isolateLeftToRight(const QString& run);

} // namespace norvelle
