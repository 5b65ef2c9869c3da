/*
 * Shows the product mark fading in with a spinner, then, after the decision delay, picks the first
 * route by device role. A client with no stored host address or port goes to pairing; otherwise it
 * reconnects, restores the session and goes home if a user came back, else to sign-in. A main
 * cashier restores the session, starts background sync and goes to sign-in, even when start-up
 * threw. After each await, a route is only taken if the page still exists; a caught error is
 * logged with qWarning rather than passed on.
 */
#include "screens/splash/splash_screen.h"

#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "providers/app_providers.h"
#include "util/fire_and_forget.h"
#include "widgets/app_badge.h"
#include "ui/busy_indicator.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int spinnerDiameter = 36;

} // namespace

SplashScreen::SplashScreen(AppContext& context, QWidget* parent, std::chrono::milliseconds decisionDelay)
    : QWidget(parent), m_context(context)
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(16);

    QWidget* badge = makeAppBadge(120, content);
    auto* title = new QLabel(QStringLiteral("نظام الكاشير الذكي"), content);
    title->setAlignment(Qt::AlignCenter);
    title->setProperty(ThemeProperty::role, ThemeRole::heroTitle);
    auto* subtitle = new QLabel(QStringLiteral("Offline-First Desktop POS"), content);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    auto* spinner = new BusyIndicator(spinnerDiameter, content);

    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content, 0, Qt::AlignCenter);

    // The effect starts fully transparent, so the content never shows at full opacity before the
    // animation's first frame; the animation has the page as its parent and ends with it.
    auto* opacity = new QGraphicsOpacityEffect(content);
    opacity->setOpacity(0.0);
    content->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", this);
    // 1500 ms of fade, shorter than the default 1800 ms decision delay, so the mark is fully shown
    // before any route is taken.
    fade->setDuration(1500);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->start();

    // The page is the timer's context: a splash that is gone decides nothing.
    QTimer::singleShot(decisionDelay, this,
                       [this] { fireAndForget(decide(), QStringLiteral("Initialization error")); });
}

QCoro::Task<void> SplashScreen::decide()
{
    if (m_context.providers.isClientDevice.read())
        co_await decideOnClient();
    else
        co_await decideOnMainCashier();
}

QCoro::Task<void> SplashScreen::decideOnClient()
{
    // The router may replace this page during any await; self tells whether it still exists, and
    // context is taken by reference up front so routing does not go through a destroyed page.
    QPointer<SplashScreen> self(this);
    AppContext& context = m_context;
    try {
        std::shared_ptr<LanLinkClient> client = context.providers.lanLinkClient.read();
        // A missing host IP or a missing port is enough to go to pairing, without trying to
        // connect.
        if (!client->hostIp() || !client->hostPort()) {
            context.router.go(QStringLiteral("/link-pairing"));
            co_return;
        }
        co_await client->reconnectIfConfigured();
        if (!self)
            co_return;
        std::shared_ptr<AuthService> auth = context.providers.authService.read();
        co_await auth->initSession();
        if (!self)
            co_return;
        // initSession decides between the two: home only when it left a current user, sign-in
        // otherwise.
        context.router.go(auth->currentUser() ? QStringLiteral("/home") : QStringLiteral("/login"));
    } catch (const std::exception& e) {
        // A client must not stay on the splash either: it signs in afresh.
        qWarning().noquote() << QStringLiteral("Initialization error: ") + QString::fromUtf8(e.what());
        // Without the self check, a page already replaced would still route to sign-in.
        if (self)
            context.router.go(QStringLiteral("/login"));
    }
}

QCoro::Task<void> SplashScreen::decideOnMainCashier()
{
    QPointer<SplashScreen> self(this);
    AppContext& context = m_context;
    try {
        std::shared_ptr<AuthService> auth = context.providers.authService.read();
        co_await auth->initSession();
        // Sync starts only when initSession did not throw; a failure skips it but still leads to
        // sign-in below.
        context.providers.syncService.read()->startBackgroundSync();
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Initialization error: ") + QString::fromUtf8(e.what());
    }
    if (self)
        context.router.go(QStringLiteral("/login"));
}

} // namespace norvelle
