#pragma once

#include <functional>

class QObject;
class QWidget;

namespace norvelle {

// Calls onWidth with the widget's width whenever it changes, and once at once.
// The watch ends with the widget or with the context, whichever goes first.
void watchWidth(QWidget* widget, QObject* context, std::function<void(int width)> onWidth);

} // namespace norvelle
