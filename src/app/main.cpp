/*
 * Starts the desktop application: sets up the toolkit and its Arabic translation, fills the
 * platform services, hands them to Application and runs the event loop.
 */
#include "app/application.h"
#include "platform/keychain/keychain_secret_store.h"
#include "platform/network_connectivity_monitor.h"
#include "platform/preferences_store.h"
#include "platform/printing/cups_printer_backend.h"
#include "platform/printing/system_print_dialog.h"
#include "platform/system_clipboard.h"
#include "platform/toolkit_translation.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    using namespace norvelle;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Norvelle"));
    // The toolkit's dialogs (printing, files) speak Arabic like the rest.
    if (!installToolkitArabic(app))
        qWarning("The toolkit's Arabic translation is not installed: its own dialogs stay English");

    // The preferences are loaded before any screen exists; every service
    // shares this one store.
    PlatformServices platform;
    // A preferences file that cannot be opened stops start-up with exit code 1 before any window
    // is made.
    try {
        platform.preferences = PreferencesStore::open(PreferencesStore::defaultFilePath());
    } catch (const PreferencesError& e) {
        qCritical().noquote() << QStringLiteral("Initialization error: ") + QString::fromUtf8(e.what());
        return 1;
    }
    platform.connectivity = std::make_shared<NetworkConnectivityMonitor>();
    platform.secrets = std::make_shared<KeychainSecretStore>();
    platform.printerBackend = std::make_shared<CupsPrinterBackend>();
    // The print dialog shares the printer backend, so that backend is made first.
    platform.printDialog = std::make_shared<SystemPrintDialog>(platform.printerBackend);
    platform.clipboard = std::make_shared<SystemClipboard>();

    // platform is moved from here on; the services live on inside the Application.
    Application application(std::move(platform));
    application.start();
    return app.exec();
}
