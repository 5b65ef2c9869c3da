#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class ProductsPanel;

// The catalogue of the current tenant: categories are added, products added,
// edited and soft-deleted. Open to holders of "pos.product.manage"; anyone
// else sees only the lock card, which leads home.
class ProductsScreen : public GatedPage {
    Q_OBJECT
public:
    explicit ProductsScreen(AppContext& context, QWidget* parent = nullptr);

    // The page while the user may use it, else null.
    ProductsPanel* panel() const;
};

} // namespace norvelle
