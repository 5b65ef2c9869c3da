#include "ui/pending_layouts.h"

#include <QCoreApplication>
#include <QEvent>

namespace norvelle {

namespace {

// How deep layouts nest, at the most, between a table inside a page and
// the window.
constexpr int kLayoutLevels = 12;

} // namespace

void layOutWhatIsPending()
{
    for (int round = 0; round < kLayoutLevels; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace norvelle
