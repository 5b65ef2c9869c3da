#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class UsersPanel;

// The staff accounts of the current tenant: added, edited with their roles,
// permissions and PINs, and soft-deleted. Open to holders of
// "pos.user.manage"; anyone else sees only the lock card, which leads home.
class UsersScreen : public GatedPage {
    Q_OBJECT
public:
    explicit UsersScreen(AppContext& context, QWidget* parent = nullptr);

    // The page while the user may use it, else null.
    UsersPanel* panel() const;
};

} // namespace norvelle
