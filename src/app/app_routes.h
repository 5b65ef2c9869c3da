#pragma once

namespace norvelle {

class AppRouter;

struct AppContext;

// Every route of the application.
void registerAppRoutes(AppRouter& router, AppContext& context);

} // namespace norvelle
