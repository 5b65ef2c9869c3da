#pragma once

namespace norvelle {

class AppRouter;

// Registers every route of the application.
void registerAppRoutes(AppRouter& router);

} // namespace norvelle
