#pragma once

#include "documents/receipt_layout.h"

namespace norvelle::receipt_layout {

// The table under its bold header row, its columns sharing the width
// 2.9 : 1.5 : 1.6 : 1.6 from the left: item, quantity, unit price, line
// total. Item names wrap by words. A figure (quantity, price, amount) is
// never broken over lines: a figure column too narrow for its widest text
// takes the width it needs from the item column, which keeps at least half
// its share; past that, the figure columns divide what the item column can
// give in proportion to what they lack, and their texts are set smaller.
PlacedBlock placeItemTable(const Canvas& canvas, const receipt::ItemTable& table);

} // namespace norvelle::receipt_layout
