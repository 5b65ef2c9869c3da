#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class RestaurantPanel;

// The restaurant's raw-material stock: warehouses, suppliers, materials and
// everything done with them, in eight tabs. Open on a main cashier to holders
// of "pos.restaurant.manage"; anyone else sees only the lock card, which
// leads home.
class RestaurantScreen : public GatedPage {
    Q_OBJECT
public:
    explicit RestaurantScreen(AppContext& context, QWidget* parent = nullptr);

    // The page while the user may use it, else null.
    RestaurantPanel* panel() const;
};

} // namespace norvelle
