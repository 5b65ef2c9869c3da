#pragma once

#include <functional>

class QWidget;

namespace norvelle {

// The buttons of a list's row that change the row: a pencil that edits it and
// a red bin that deletes it, side by side at the start of the cell.
QWidget* makeEditDeleteButtons(std::function<void()> onEdit, std::function<void()> onDelete);

} // namespace norvelle
