#pragma once

namespace norvelle {

class AppRouter;
class ProviderGraph;
class SnackBarHost;

// What every screen is built with: the services, the router and the place
// where outcomes are shown.
struct AppContext {
    ProviderGraph& providers;
    AppRouter& router;
    SnackBarHost& snackBar;
};

} // namespace norvelle
