#pragma once

class QAccessibleEvent;
class QLineEdit;
class QString;

namespace norvelle {

// A field that hides what is typed in it (a password, a PIN, a pairing
// code): any echo mode but Normal.
bool hidesText(const QLineEdit* field);

// What the field shows for the text: as typed in a field that hides
// nothing, the theme's password character for each character in one that
// hides it, and nothing at all in one that shows nothing (NoEcho).
QString shownText(const QLineEdit* field, const QString& text);

// No character of a hidden field leaves the program on the accessibility
// bus: the toolkit's own field puts each character typed, removed or set on
// the bus as it changes, which a screen reader speaks and any program of the
// desktop can read. Gives the event to send as it is, or, for such a change
// of a hidden field, as what the field shows for it (at the same place).
void sendWithHiddenTextShown(QAccessibleEvent* event, void (*send)(QAccessibleEvent*));

} // namespace norvelle
