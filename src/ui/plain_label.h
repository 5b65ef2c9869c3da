#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace norvelle {

// A label that shows its text as it stands (never as rich text: names and
// titles come from users and the cloud), dressed in a theme role when one is
// given.
QLabel* plainLabel(const QString& text = {}, const char* role = nullptr, QWidget* parent = nullptr);
// The same, wrapping its text onto further lines instead of widening its row,
// inside a word too when one word is wider than the row.
QLabel* wrappedLabel(const QString& text = {}, const char* role = nullptr, QWidget* parent = nullptr);

} // namespace norvelle
