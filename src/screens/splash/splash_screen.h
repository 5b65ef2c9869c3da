#pragma once

#include <QWidget>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace norvelle {

struct AppContext;

// The first page: the product mark fades in while, 1800 ms after the page
// appears, the start-up decision is taken by device role: pairing, sign-in or
// (a client with a restored user) the home screen.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(AppContext& context, QWidget* parent = nullptr,
                          std::chrono::milliseconds decisionDelay = std::chrono::milliseconds(1800));

private:
    QCoro::Task<void> decide();
    QCoro::Task<void> decideOnClient();
    QCoro::Task<void> decideOnMainCashier();

    AppContext& m_context;
};

} // namespace norvelle
