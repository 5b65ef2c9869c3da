#pragma once

class QWidget;

namespace norvelle {

// The product mark: a green ring with the point-of-sale sign inside, drawn
// with the UI font so it needs no image or emoji font.
QWidget* makeAppBadge(int diameter, QWidget* parent = nullptr);

} // namespace norvelle
