/*
 * Wraps one content widget in a margin-free vertical layout, so the content fills this container
 * exactly.
 */
#include "app/session_watcher_slot.h"

#include <QVBoxLayout>

namespace norvelle {

SessionWatcherSlot::SessionWatcherSlot(QWidget* content, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace norvelle
