#pragma once

class QWidget;

namespace norvelle {

// The product mark: a green ring with the point-of-sale icon inside, painted,
// so it needs no image or emoji font.
QWidget* makeAppBadge(int diameter, QWidget* parent = nullptr);

} // namespace norvelle
