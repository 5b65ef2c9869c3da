#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class TablesFloor;

// The dining tables' floor, open to holders of "pos.table.order.create" or
// "pos.table.manage"; anyone else sees the lock card, which leads home.
class TablesScreen : public GatedPage {
    Q_OBJECT
public:
    explicit TablesScreen(AppContext& context, QWidget* parent = nullptr);

    // The floor while the user may use it, else null.
    TablesFloor* floor() const;
};

} // namespace norvelle
