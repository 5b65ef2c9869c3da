#include "app/app_router.h"
#include "app/app_routes.h"
#include "app/main_window.h"
#include "platform/preferences_store.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    using namespace norvelle;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvelle"));

    // The preferences are loaded before any screen exists; every service shares this one store.
    std::shared_ptr<PreferencesStore> preferences;
    try {
        preferences = PreferencesStore::open(PreferencesStore::defaultFilePath());
    } catch (const PreferencesError& e) {
        qCritical().noquote() << "Initialization error:" << e.what();
        return 1;
    }

    AppRouter router;
    registerAppRoutes(router);

    // Provider graph: created here, over `preferences` and `router`, once its services exist.

    MainWindow window(router);
    router.go(QStringLiteral("/splash"));
    window.show();
    return app.exec();
}
