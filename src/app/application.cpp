/*
 * Builds the application so each part exists before what uses it: providers, then a window
 * wrapping the pages in a session watcher, then the context and routes.
 */
#include "app/application.h"

#include "app/app_routes.h"
#include "screens/shell/session_watcher.h"

namespace norvelle {

Application::Application(PlatformServices platform, std::chrono::milliseconds watcherInterval)
    : m_providers(std::make_unique<ProviderGraph>(std::move(platform)))
{
    m_window = std::make_unique<MainWindow>(m_router, [this, watcherInterval](QWidget* pages) {
        return new SessionWatcher(*m_providers, m_router, pages, nullptr, watcherInterval);
    });
    // Needs the window's snack bar, so it follows the window; the routes capture this context, so
    // they come last.
    m_context = std::make_unique<AppContext>(AppContext{*m_providers, m_router, m_window->snackBar()});
    registerAppRoutes(m_router, *m_context);
}

Application::~Application()
{
    // Pages and the watcher go before the services they use.
    m_window.reset();
}

void Application::start()
{
    m_router.go(QStringLiteral("/splash"));
    m_window->showWithinScreen();
}

} // namespace norvelle
