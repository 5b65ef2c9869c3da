/*
 * Registers the three bundled font faces once. The static runs loadFaces on the first call only,
 * and every later call returns that first result.
 */
#include "ui/ui_fonts.h"

#include <QDebug>
#include <QFontDatabase>

namespace norvelle {

namespace {

bool loadFaces()
{
    bool allLoaded = true;
    for (const char* face : {"Tajawal-Regular", "Tajawal-Medium", "Tajawal-Bold"}) {
        const QString resource = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(face));
        // A negative id means this face was not added; the remaining faces are still tried.
        if (QFontDatabase::addApplicationFont(resource) < 0) {
            qWarning().noquote() << "Cannot load font" << resource;
            allLoaded = false;
        }
    }
    return allLoaded;
}

} // namespace

bool loadUiFonts()
{
    static const bool loaded = loadFaces();
    return loaded;
}

} // namespace norvelle
