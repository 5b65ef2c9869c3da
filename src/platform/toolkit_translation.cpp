/*
 * Installs Qt's own Arabic catalogue, loaded from the toolkit's translations path.
 */
#include "platform/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace norvelle {

QTranslator* installToolkitArabic(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // A failed load frees the translator, so nothing stays parented to the application.
    if (!translator->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace norvelle
