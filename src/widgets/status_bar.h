#pragma once

#include <QWidget>

namespace norvelle {

struct AppContext;

// The bar across the top of every working page: who is signed in, whether
// the tenant's shift is open (with opening and closing it), going back and
// signing out. It watches the signed-in user and the open shift and follows
// them by itself.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(AppContext& context, QWidget* parent = nullptr);
    ~StatusBar() override;

private:
    struct Parts;
    AppContext& m_context;
    Parts* m_parts;
};

} // namespace norvelle
