#pragma once

namespace norvelle {

class AppRouter;

struct AppContext;

// Every route of the application; screens not built yet are placeholders.
void registerAppRoutes(AppRouter& router, AppContext& context);

} // namespace norvelle
