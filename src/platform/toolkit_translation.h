#pragma once

class QCoreApplication;
class QTranslator;

namespace norvelle {

// Loads the toolkit's own Arabic texts (the print and file dialogs, message
// boxes, standard buttons) from the toolkit's translations as Debian installs
// them, so the dialogs the system borrows read Arabic like its own. Gives the
// installed translator, owned by the application, or null when the
// translation is missing: the toolkit's texts then stay English.
QTranslator* installToolkitArabic(QCoreApplication& app);

} // namespace norvelle
