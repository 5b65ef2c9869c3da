#include "screens/login/login_screen.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "providers/app_providers.h"
#include "providers/tenant_preparation.h"
#include "services/phone_authentication.h"
#include "util/fire_and_forget.h"
#include "widgets/app_badge.h"
#include "widgets/snack_bar_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Holds the database for as long as the seeding runs, whatever happens to the
// page or the graph meanwhile.
QCoro::Task<void> seedDefaultTables(std::shared_ptr<AppDatabase> db, QString tenantId)
{
    co_await db->ensureDefaultTables(tenantId);
}

} // namespace

LoginScreen::LoginScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    auto* column = new QWidget;
    column->setMaximumWidth(400);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(14);

    QWidget* badge = makeAppBadge(88);
    auto* title = new QLabel(QStringLiteral("نظام الكاشير"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
    auto* subtitle = new QLabel(QStringLiteral("تسجيل الدخول"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setProperty(ThemeProperty::role, ThemeRole::mutedText);

    m_phone = new QLineEdit;
    m_phone->setPlaceholderText(QStringLiteral("رقم الهاتف"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_password = new QLineEdit;
    m_password->setPlaceholderText(QStringLiteral("كلمة السر"));
    m_password->setEchoMode(QLineEdit::Password);
    m_error = new QLabel;
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #F87171; font-weight: bold;"));
    m_error->hide();
    m_submit = new QPushButton(QStringLiteral("تسجيل الدخول"));

    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addWidget(buildDeviceBlock());
    layout->addWidget(m_phone);
    layout->addWidget(m_password);
    layout->addWidget(m_error);
    layout->addWidget(m_submit);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* centre = new QWidget;
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->addWidget(column, 0, Qt::AlignCenter);
    scroll->setWidget(centre);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_phone, &QLineEdit::textEdited, this, [this] { setError({}); });
    connect(m_password, &QLineEdit::textEdited, this, [this] { setError({}); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_submit, &QPushButton::clicked, this, &LoginScreen::submit);

    // A forced sign-out leaves its reason here for this page to show.
    if (const auto& reason = context.providers.authService.read()->lastError())
        setError(*reason);
}

QWidget* LoginScreen::buildDeviceBlock()
{
    std::shared_ptr<LanLinkClient> client = m_context.providers.lanLinkClient.read();
    if (!m_context.providers.isClientDevice.read() || !client) {
        auto* scan = new QPushButton(QStringLiteral("الاتصال بتطبيق الكاشير (مسح رمز QR)"));
        scan->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
        connect(scan, &QPushButton::clicked, this,
                [this] { fireAndForget(scanCashierQr(), QStringLiteral("QR pairing error")); });
        return scan;
    }
    auto* status = new QLabel;
    status->setTextFormat(Qt::PlainText);
    const auto show = [status, client](bool connected) {
        if (connected) {
            status->setText(QStringLiteral("متصل بالكاشير الرئيسي (") + client->hostIp().value_or(QString()) + u')');
            status->setStyleSheet(QStringLiteral("color: #10B981; border: 1px solid #10B981; padding: 8px;"));
        } else {
            status->setText(QStringLiteral("غير متصل - جارٍ محاولة إعادة الاتصال..."));
            status->setStyleSheet(QStringLiteral("color: #F59E0B; border: 1px solid #F59E0B; padding: 8px;"));
        }
    };
    show(client->isConnected());
    connect(client.get(), &LanLinkClient::connectedChanged, status, show);
    return status;
}

QString LoginScreen::errorText() const
{
    return m_error->isVisible() || !m_error->text().isEmpty() ? m_error->text() : QString();
}

void LoginScreen::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void LoginScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_phone->setEnabled(!loading);
    m_password->setEnabled(!loading);
    m_submit->setEnabled(!loading);
    m_submit->setText(loading ? QStringLiteral("جاري تسجيل الدخول...") : QStringLiteral("تسجيل الدخول"));
}

void LoginScreen::submit()
{
    if (m_loading)
        return;
    if (m_phone->text().trimmed().isEmpty() || m_password->text().isEmpty()) {
        setError(QStringLiteral("الرجاء إدخال رقم الهاتف وكلمة السر"));
        return;
    }
    setLoading(true);
    setError({});
    fireAndForget(signIn(m_phone->text(), m_password->text()), QStringLiteral("Sign-in error"));
}

QCoro::Task<void> LoginScreen::signIn(QString phone, QString password)
{
    QPointer<LoginScreen> self(this);
    AppContext& context = m_context;
    std::shared_ptr<AuthService> auth = context.providers.authService.read();
    try {
        const std::optional<LocalEmployee> user = co_await auth->loginWithPhoneAndPassword(phone, password);
        if (!self)
            co_return;
        if (!user) {
            m_password->clear();
            setError(auth->lastError().value_or(kWrongCredentialsMessage));
            setLoading(false);
            co_return;
        }
        context.providers.currentUser.set(user);
        co_await completeSignIn();
    } catch (const std::exception& e) {
        // Never leave the page spinning: sign out and say what went wrong.
        fireAndForget(auth->logout(), QStringLiteral("Sign-out error"));
        context.providers.currentUser.set(std::nullopt);
        if (!self)
            co_return;
        m_password->clear();
        setLoading(false);
        context.snackBar.showMessage(QStringLiteral("تعذّر تسجيل الدخول: ") + QString::fromUtf8(e.what()),
                                     SnackBarHost::Kind::Error);
    }
}

QCoro::Task<void> LoginScreen::completeSignIn()
{
    QPointer<LoginScreen> self(this);
    AppContext& context = m_context;
    ProviderGraph& providers = context.providers;
    if (providers.isClientDevice.read()) {
        providers.companyName.invalidate();
        providers.companyLogo.invalidate();
    }
    co_await prepareTenantData(providers);
    if (!self)
        co_return;
    const std::optional<LocalEmployee> user = providers.currentUser.read();
    if (!providers.isClientDevice.read() && user && !user->beneficiaryId.isEmpty()) {
        fireAndForget(seedDefaultTables(providers.database.read(), user->beneficiaryId),
                      QStringLiteral("Default tables error"));
    }
    std::shared_ptr<CurrentShiftNotifier> shift = providers.currentShift.read();
    co_await shift->checkOpenShift();
    if (!self)
        co_return;
    if (providers.authService.read()->lastSyncOutcome() == SyncOutcome::unreachable)
        context.snackBar.showMessage(
            QStringLiteral("تعذّر الوصول لخادم المستفيدين - تم الدخول بآخر بيانات محفوظة على هذا الجهاز"),
            SnackBarHost::Kind::Warning);
    context.router.go(QStringLiteral("/home"));
}

QCoro::Task<void> LoginScreen::scanCashierQr()
{
    QPointer<LoginScreen> self(this);
    AppContext& context = m_context;
    const QVariant paired = co_await context.router.push(QStringLiteral("/link-qr-scan"));
    if (self && paired.toBool())
        context.snackBar.showMessage(
            QStringLiteral("تم الاتصال بجهاز الكاشير الرئيسي. أدخل رقم الهاتف وكلمة السر للدخول."),
            SnackBarHost::Kind::Success);
}

} // namespace norvelle
