#pragma once

#include "ui/app_theme.h"

#include <QLabel>

namespace norvelle {

// A message shown where it concerns the user, outside the snack bar (a
// refused sign-in under its fields, a pairing that failed, a dialog's own
// error line): shown while it has a message, as plain text that wraps. A
// screen reader hears it as it hears the snack bar's messages: it reads as a
// notification named by its message, which shows anew, with its name
// changed, whenever the message changes (a message cleared and given again
// is heard again).
class MessageLine : public QLabel {
    Q_OBJECT
public:
    explicit MessageLine(const char* role = ThemeRole::errorText, QWidget* parent = nullptr);

    // Shows the message; an empty one hides the line.
    void setMessage(const QString& message);
    // The message shown, empty when there is none.
    QString message() const;
};

} // namespace norvelle
