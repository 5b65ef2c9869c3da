#pragma once

class QAbstractItemView;
class QHelpEvent;

namespace norvelle {

// Shows, as the tooltip of a view's item, the item's whole text when the
// view cuts it with an ellipsis; an item shown whole, or one with a tooltip
// of its own, is left to the view. Call it for the tooltip events of the
// view's viewport; true when it showed (or hid) the tip.
bool showElidedItemTip(QAbstractItemView* view, QHelpEvent* event);

} // namespace norvelle
