#pragma once

class QLineEdit;
class QString;

namespace norvelle {

// Names the buttons a text field shows inside itself, for screen readers:
// its clear button "مسح النص" and each icon after the field's label. Call it
// once the field's icons are added.
void nameFieldButtons(QLineEdit* field, const QString& label);

} // namespace norvelle
