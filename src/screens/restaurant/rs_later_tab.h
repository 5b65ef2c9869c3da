#pragma once

#include "ui/lock_card.h"

namespace norvelle {

struct AppContext;

// The page of a tab whose work is not built yet: it says so, and leads home.
class RsLaterTab : public LockCard {
    Q_OBJECT
public:
    RsLaterTab(AppContext& context, const QString& caption, QWidget* parent = nullptr);
};

} // namespace norvelle
