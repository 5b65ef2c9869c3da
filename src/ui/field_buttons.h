#pragma once

class QIcon;
class QLineEdit;

namespace norvelle {

// Shows a picture at the field's start: a phone by a phone number, a
// magnifier by a search. Pressing it does nothing, so a screen reader reads
// it as a picture with nothing to say, not as a button to press.
void addFieldIcon(QLineEdit* field, const QIcon& icon);

// Names the field's clear button "مسح النص" for screen readers. Call it once
// the clear button is on.
void nameClearButton(QLineEdit* field);

} // namespace norvelle
