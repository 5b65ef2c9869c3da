#include "screens/login/login_screen.h"

#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "providers/app_providers.h"
#include "providers/tenant_preparation.h"
#include "services/auth/phone_authentication.h"
#include "util/fire_and_forget.h"
#include "screens/login/link_status_box.h"
#include "widgets/app_badge.h"
#include "ui/centred_column.h"
#include "ui/icon_text_button.h"
#include "ui/labeled_field.h"
#include "ui/message_line.h"
#include "ui/page_title.h"
#include "ui/painted_icon.h"
#include "ui/progress_button.h"
#include "ui/snack_bar_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Holds the database for as long as the seeding runs, whatever happens to the
// page or the graph meanwhile. A seeding that fails wrote nothing; the next
// sign-in tries again, and the cashier is told so rather than finding tables
// missing from the floor.
QCoro::Task<void> seedDefaultTables(std::shared_ptr<AppDatabase> db, QString tenantId, QPointer<SnackBarHost> snackBar)
{
    try {
        auto seeding = db->ensureDefaultTables(tenantId);
        co_await std::move(seeding);
    } catch (const std::exception& e) {
        qWarning("Default tables error: %s", e.what());
        if (snackBar)
            snackBar->showMessage(QStringLiteral("تعذّر إنشاء الطاولات الافتراضية، ستُعاد المحاولة عند تسجيل الدخول التالي"),
                                  SnackBarHost::Kind::Error);
    }
}

} // namespace

LoginScreen::LoginScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(14);

    QWidget* badge = makeAppBadge(88);
    auto* title = new QLabel(QStringLiteral("نظام الكاشير"));
    title->setAlignment(Qt::AlignCenter);
    title->setProperty(ThemeProperty::role, ThemeRole::screenTitle);
    auto* subtitle = new QLabel(QStringLiteral("تسجيل الدخول"));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    markPageTitle(subtitle);

    auto* phone = new LabeledField(QStringLiteral("رقم الهاتف"), IconGlyph::Phone);
    m_phone = phone->edit();
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* password = new LabeledField(QStringLiteral("كلمة السر"), IconGlyph::Lock);
    m_password = password->edit();
    m_password->setEchoMode(QLineEdit::Password); // shown as "•", set by the theme
    m_error = new MessageLine;
    m_submit = new ProgressButton(
        paintedIcon(IconGlyph::SignIn, QColor::fromRgba(AppColors::background),
                    QColor::fromRgba(AppColors::disabledButtonText)),
        QStringLiteral("تسجيل الدخول"), QStringLiteral("جاري تسجيل الدخول..."));

    layout->addWidget(badge, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    m_deviceSlot = new QVBoxLayout;
    m_deviceSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_deviceSlot);
    layout->addWidget(phone);
    layout->addWidget(password);
    layout->addWidget(m_error);
    layout->addWidget(m_submit);
    rebuildDeviceBlock();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control, never to the unnamed pane around
    // them; a click on the pane still lets its keys scroll it.
    scroll->setFocusPolicy(Qt::ClickFocus);
    auto* centre = new QWidget;
    centre->setLayout(centredColumn(column, 400));
    scroll->setWidget(centre);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_phone, &QLineEdit::textEdited, this, [this] { setError({}); });
    connect(m_password, &QLineEdit::textEdited, this, [this] { setError({}); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_submit, &QPushButton::clicked, this, &LoginScreen::submit);
    // Pairing or the settings may turn this device into a client (or back),
    // or give it a new LAN client: the device block follows.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        if (cell == &m_context.providers.isClientDevice || cell == &m_context.providers.lanLinkClient)
            scheduleDeviceBlockRebuild();
    });

    // A forced sign-out leaves its reason here for this page to show.
    if (const auto& reason = context.providers.authService.read()->lastError())
        setError(*reason);
}

QWidget* LoginScreen::buildDeviceBlock()
{
    std::shared_ptr<LanLinkClient> client = m_context.providers.lanLinkClient.read();
    if (!m_context.providers.isClientDevice.read() || !client) {
        auto* scan = new IconTextButton(paintedIcon(IconGlyph::QrScanner, QColor::fromRgba(AppColors::text)),
                                        QStringLiteral("الاتصال بتطبيق الكاشير (مسح رمز QR)"));
        scan->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
        connect(scan, &QPushButton::clicked, this,
                [this] { fireAndForget(scanCashierQr(), QStringLiteral("QR pairing error")); });
        return scan;
    }
    return new LinkStatusBox(*client);
}

void LoginScreen::rebuildDeviceBlock()
{
    if (m_deviceBlock) {
        m_deviceBlock->hide();
        m_deviceBlock->deleteLater();
    }
    m_deviceBlock = buildDeviceBlock();
    m_deviceSlot->addWidget(m_deviceBlock);
}

void LoginScreen::scheduleDeviceBlockRebuild()
{
    // The change arrives while the provider graph is still settling (a new
    // role drops the old LAN client after announcing itself): read it after.
    m_deviceRebuild.schedule();
}

QString LoginScreen::errorText() const
{
    return m_error->message();
}

void LoginScreen::setError(const QString& text)
{
    m_error->setMessage(text);
}

void LoginScreen::refuse(QLineEdit* toMend, const QString& text)
{
    // The focus first, then the refusal: a reader speaks the field it lands
    // on, and the refusal after it rather than cut off by it.
    if (isVisible())
        toMend->setFocus(Qt::OtherFocusReason);
    setError(text);
}

void LoginScreen::setLoading(bool loading)
{
    m_loading = loading;
    // The fields only stop taking keys: one that is disabled hands its
    // focus on (past the busy button, to the QR button), where a second
    // Enter would open the pairing instead of trying again.
    m_phone->setReadOnly(loading);
    m_password->setReadOnly(loading);
    if (loading && m_submit->hasFocus())
        m_password->setFocus(Qt::OtherFocusReason);
    m_submit->setBusy(loading);
}

void LoginScreen::submit()
{
    if (m_loading)
        return;
    if (m_phone->text().trimmed().isEmpty() || m_password->text().isEmpty()) {
        refuse(m_phone->text().trimmed().isEmpty() ? m_phone : m_password,
               QStringLiteral("الرجاء إدخال رقم الهاتف وكلمة السر"));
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
            setLoading(false);
            refuse(m_password, auth->lastError().value_or(kWrongCredentialsMessage));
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
        if (isVisible())
            m_password->setFocus(Qt::OtherFocusReason);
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
        fireAndForget(seedDefaultTables(providers.database.read(), user->beneficiaryId, &context.snackBar),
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
    if (!self || !paired.toBool())
        co_return;
    rebuildDeviceBlock();
    context.snackBar.showMessage(QStringLiteral("تم الاتصال بجهاز الكاشير الرئيسي. أدخل رقم الهاتف وكلمة السر للدخول."),
                                 SnackBarHost::Kind::Success);
}

} // namespace norvelle
