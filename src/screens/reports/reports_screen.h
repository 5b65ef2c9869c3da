#pragma once

#include "ui/gated_page.h"

namespace norvelle {

struct AppContext;
class ReportsPanel;

// The financial reports: shift, period, and waiter reports. Open to holders
// of "pos.report.view"; anyone else sees only the lock card, which leads home.
class ReportsScreen : public GatedPage {
    Q_OBJECT
public:
    explicit ReportsScreen(AppContext& context, QWidget* parent = nullptr);

    // The page while the user may use it, else null.
    ReportsPanel* panel() const;
};

} // namespace norvelle
