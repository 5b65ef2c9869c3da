#pragma once

#include "ui/app_context.h"
#include "ui/app_router.h"
#include "app/main_window.h"
#include "providers/app_providers.h"

#include <memory>

namespace norvelle {

// The whole application put together: the provider graph over the platform,
// the router with every route, and the window with the session watcher
// around the pages. main() makes one; tests make one over fakes.
class Application {
public:
    explicit Application(PlatformServices platform,
                         std::chrono::milliseconds watcherInterval = std::chrono::seconds(300));
    ~Application();

    // Shows the window, within the screen, on the first route, "/splash".
    void start();

    ProviderGraph& providers() { return *m_providers; }
    AppRouter& router() { return m_router; }
    MainWindow& window() { return *m_window; }
    AppContext& context() { return *m_context; }

private:
    std::unique_ptr<ProviderGraph> m_providers;
    AppRouter m_router;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<AppContext> m_context;
};

} // namespace norvelle
