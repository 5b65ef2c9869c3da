#pragma once

class QAccessibleInterface;
class QString;

namespace norvelle {

// Tells the readers on the accessibility bus (AT-SPI) that a state of the
// object changed (an "object:state-changed:<state>" event), for the states
// the toolkit's bridge (Qt 6.4 on Linux) never announces: it tells of
// checked, focused, enabled and a window's active only. A reader keeps the
// states it read of an object until it is told of a change (Orca does), so
// without this it goes on saying the state it read first, a drop-down's
// list "collapsed" while it is open. The event leaves through the bridge's
// own connection, so that it comes from the program as the bridge's events
// do; nothing happens while no reader listens, or where there is no such
// bus.
void tellStateChanged(QAccessibleInterface* object, const QString& state, bool on);

} // namespace norvelle
