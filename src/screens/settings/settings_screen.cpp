/*
 * Settings page whose whole body is built for the device's role. A main cashier gets company,
 * currencies, printers, LAN link and data cards plus a save button, and a client gets only its
 * link section. Watched provider cells schedule a refresh, which rebuilds on a role flip and
 * otherwise pushes current values into the existing cards. Name, currencies, device limit and
 * printer choices are stored only by save. Logo, data operations and role changes act at once
 * through their own helpers.
 */
#include "screens/settings/settings_screen.h"

#include "ui/harmless_controls.h"
#include "platform/file_dialogs.h"
#include "providers/app_providers.h"
#include "screens/settings/company_card.h"
#include "screens/settings/data_management_card.h"
#include "screens/settings/tenant_data_actions.h"
#include "screens/settings/device_role_switch.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/centred_column.h"
#include "ui/icon_button.h"
#include "ui/page_frame.h"
#include "ui/page_title.h"
#include "ui/progress_button.h"
#include "ui/snack_bar_host.h"
#include "ui/vertical_scroll.h"
#include "util/decimal_parse.h"
#include "util/fire_and_forget.h"
#include "widgets/currency_editor.h"
#include "widgets/lan_link_card.h"
#include "widgets/link_client_section.h"
#include "widgets/printer_settings_card.h"
#include "widgets/status_bar.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The widest the settings column grows: wider lines only get harder to read.
constexpr int kColumnWidth = 960;
// Width cap of the single card shown on a client device.
constexpr int kClientCardWidth = 560;

// A card of the settings: a bold title, an optional grey subtitle, a divider
// and the content.
Card* section(const QString& title, const QString& subtitle, QWidget* content)
{
    auto* card = new Card(title);
    card->titleLabel()->setWordWrap(true);
    // An empty subtitle adds no label, so the divider follows the title directly.
    if (!subtitle.isEmpty()) {
        auto* note = new QLabel(subtitle);
        note->setWordWrap(true);
        note->setProperty(ThemeProperty::role, ThemeRole::mutedText);
        card->addWidget(note);
    }
    auto* divider = new QFrame;
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    divider->setFixedHeight(1);
    card->addWidget(divider);
    card->addWidget(content);
    return card;
}

// Gives the stored device limit as text. A missing value, or one stored under another type, gives
// "2"; a stored 5 gives "5".
QString storedMaxDevices(const PreferencesStore& preferences)
{
    try {
        if (const std::optional<qint64> stored = preferences.getInt(QStringLiteral("max_linked_devices")))
            return QString::number(*stored);
    } catch (const PreferenceTypeError&) {
    }
    return QStringLiteral("2");
}

// Wraps the push in a coroutine so it can be handed to fireAndForget.
QCoro::Task<void> openPairing(AppRouter& router)
{
    co_await router.push(QStringLiteral("/link-pairing"));
}

} // namespace

SettingsScreen::SettingsScreen(AppContext& context, std::shared_ptr<FileDialogs> fileDialogs, QWidget* parent)
    : QWidget(parent), m_context(context), m_fileDialogs(std::move(fileDialogs)), m_frame(new PageFrame)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setTopBar(new StatusBar(context));
    // The body is built before the provider connection, and buildBody ends with its own refresh.
    buildBody();

    // Esc closes the settings as the back button does, also when nothing on
    // the page has the focus.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // closeSettings acts only while this page is current, so Esc pressed over a page pushed on top
    // does nothing here.
    connect(escape, &QShortcut::activated, this, &SettingsScreen::closeSettings);

    ProviderGraph& providers = context.providers;
    // Only these cells trigger a refresh; each one either chooses the body or is read by refresh.
    const std::vector<const CellBase*> watched = {
        &providers.isClientDevice, &providers.currentTenantId, &providers.currentUser, &providers.companyLogo,
        &providers.categories,     &providers.lanLinkHost,     &providers.lanLinkClient};
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this, watched](const CellBase* cell) {
        if (std::find(watched.begin(), watched.end(), cell) != watched.end())
            scheduleRefresh();
    });
    // Printers load in the background. The result is kept so that a body built later also gets it.
    fireAndForget(loadPrinters(), QStringLiteral("List printers error"));
}

SettingsScreen::~SettingsScreen() = default;

CompanyCard* SettingsScreen::companyCard() const { return m_company; }
CurrencyEditor* SettingsScreen::currencyEditor() const { return m_currencies; }
PrinterSettingsCard* SettingsScreen::printerCard() const { return m_printers; }
LanLinkCard* SettingsScreen::lanLinkCard() const { return m_lanLink; }
LinkClientSection* SettingsScreen::clientSection() const { return m_clientSection; }
ProgressButton* SettingsScreen::saveButton() const { return m_save; }
QWidget* SettingsScreen::dataManagementSlot() const { return m_dataSlot; }
DataManagementCard* SettingsScreen::dataManagementCard() const { return m_data; }

void SettingsScreen::buildBody()
{
    // Every card pointer is nulled first, so after a client body the main-body pointers stay null,
    // which loadPrinters and save rely on.
    m_company = nullptr;
    m_currencies = nullptr;
    m_printers = nullptr;
    m_lanLink = nullptr;
    m_clientSection = nullptr;
    m_save = nullptr;
    m_dataSlot = nullptr;
    m_data = nullptr;
    // Remembers which body was built, so refresh can detect a role flip.
    m_clientBody = m_context.providers.isClientDevice.read();
    // The client body scrolls as a whole. The main body has its own scroll area, so its save
    // button stays fixed below it.
    if (m_clientBody)
        m_frame->setContent(buildClientBody(), PageFrame::Scrolling::Vertical);
    else
        m_frame->setContent(buildMainBody(), PageFrame::Scrolling::None);
    refresh();
}

QWidget* SettingsScreen::headerRow(const QString& title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolButton* back = makeIconButton(IconGlyph::Back, QStringLiteral("العودة للرئيسية (ESC)"));
    connect(back, &QToolButton::clicked, this, &SettingsScreen::closeSettings);
    markHarmless(back);
    auto* label = new QLabel(title);
    label->setProperty(ThemeProperty::role, ThemeRole::cardTitle);
    label->setWordWrap(true);
    layout->addWidget(back);
    layout->addWidget(label, 1);
    return row;
}

QWidget* SettingsScreen::buildMainBody()
{
    ProviderGraph& providers = m_context.providers;
    const PreferencesStore& preferences = *providers.platform().preferences;

    auto* column = new QWidget;
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    QWidget* header = headerRow(QStringLiteral("الإعدادات العامة"));
    // The back control is a tool button, so the title is the header's only QLabel.
    markPageTitle(header->findChild<QLabel*>());
    cards->addWidget(header);

    m_company = new CompanyCard(providers.companyName.read());
    connect(m_company, &CompanyCard::pickRequested, this,
            [this] { fireAndForget(pickLogo(), QStringLiteral("Logo pick error")); });
    connect(m_company, &CompanyCard::removeRequested, this, &SettingsScreen::removeLogo);
    cards->addWidget(section(QStringLiteral("بيانات الشركة"), QStringLiteral("تظهر على الفواتير المطبوعة"), m_company));

    // Working copy of the currencies. The editor reports every edit, and an empty optional blocks
    // save with a message about duplicate symbols or invalid rates.
    m_workingBook = CurrencyBook::fromPrefs(preferences);
    m_currencies = new CurrencyEditor(*m_workingBook, [this](const std::optional<CurrencyBook>& book) {
        m_workingBook = book;
    });
    cards->addWidget(section(
        QStringLiteral("العملات وأسعار الصرف"),
        QStringLiteral("أسعار الأصناف بالعملة الرئيسية، وعند البيع بعملة أخرى تُحوَّل بسعر الصرف وقت البيع وتُقارَن كل "
                       "التقارير بالعملة الرئيسية."),
        m_currencies));

    m_printers = new PrinterSettingsCard(PrinterChoices::fromPrefs(preferences));
    // Printers loaded before this body existed are applied now; otherwise loadPrinters applies
    // them when they arrive.
    if (m_systemPrinters)
        m_printers->setPrinters(*m_systemPrinters);
    cards->addWidget(section(QStringLiteral("الطابعات"),
                             QStringLiteral("حدّد طابعة لكل تصنيف (يُطبع أوردر كل تصنيف في طابعته)، وطابعة فاتورة "
                                            "الزبون."),
                             m_printers));

    // The company name is read from the provider each time the card asks, so a saved name appears
    // without a rebuild.
    m_lanLink = new LanLinkCard(storedMaxDevices(preferences),
                                [&providers] { return providers.companyName.read(); });
    connect(m_lanLink, &LanLinkCard::switchToClientRequested, this,
            [this] { fireAndForget(changeRole(QStringLiteral("client")), QStringLiteral("Device role error")); });
    cards->addWidget(section(QStringLiteral("ربط أجهزة الويتر (الشبكة المحلية)"),
                             QStringLiteral("يتيح لهواتف الويتر (نفس تطبيق Norvelle) الاتصال بهذا الجهاز لإصدار طلبات "
                                            "الطاولات مباشرة."),
                             m_lanLink));

    m_data = new DataManagementCard;
    connect(m_data, &DataManagementCard::exportRequested, this, [this] {
        fireAndForget(exportTenantBackup(m_context, m_fileDialogs, this), QStringLiteral("Backup error"));
    });
    connect(m_data, &DataManagementCard::restoreRequested, this, [this] {
        fireAndForget(restoreTenantBackup(m_context, m_fileDialogs, this), QStringLiteral("Restore error"));
    });
    connect(m_data, &DataManagementCard::clearRequested, this,
            [this] { fireAndForget(clearTenantData(m_context, this), QStringLiteral("Clearing error")); });
    // The whole card is kept so refresh can hide it from anyone who is not an admin of a tenant.
    m_dataSlot = section(QStringLiteral("إدارة البيانات"),
                         QStringLiteral("نسخ احتياطي واستعادة وتفريغ بيانات هذه الشركة فقط."), m_data);
    cards->addWidget(m_dataSlot);
    cards->addStretch();

    auto* centre = new QWidget;
    centre->setLayout(centredColumn(column, kColumnWidth));
    // Tab goes from control to control, never to the pane around them.
    auto* scroll = new VerticalScroll(centre);

    // Sits outside the scroll area so it stays visible however long the cards are.
    m_save = new ProgressButton(QIcon(), QStringLiteral("حفظ وإغلاق"), QStringLiteral("جاري الحفظ..."));
    connect(m_save, &QPushButton::clicked, this, &SettingsScreen::save);

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_save);
    return body;
}

QWidget* SettingsScreen::buildClientBody()
{
    auto* card = new Card;
    card->addWidget(headerRow(QStringLiteral("إعدادات هذا الجهاز")));
    auto* note = new QLabel(QStringLiteral("بيانات الشركة والشعار وطابعات الأقسام تُدار من جهاز الكاشير الرئيسي فقط، "
                                           "وتُستخدم تلقائياً منه عند الطباعة."));
    note->setWordWrap(true);
    note->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    card->addWidget(note);
    m_clientSection = new LinkClientSection(m_context.providers.lanLinkClient.read());
    connect(m_clientSection, &LinkClientSection::pairAgainRequested, this,
            [this] { fireAndForget(openPairing(m_context.router), QStringLiteral("Pairing error")); });
    connect(m_clientSection, &LinkClientSection::switchToHostRequested, this,
            [this] { fireAndForget(changeRole(QStringLiteral("host")), QStringLiteral("Device role error")); });
    card->addWidget(m_clientSection);

    auto* body = new QWidget;
    body->setLayout(centredColumn(card, kClientCardWidth));
    return body;
}

void SettingsScreen::scheduleRefresh()
{
    // Changes arrive while the provider graph is still settling (a new role
    // drops the old services after announcing itself): read it afterwards.
    m_refreshCall.schedule();
}

void SettingsScreen::refresh()
{
    ProviderGraph& providers = m_context.providers;
    // buildBody ends in refresh, which then finds the roles equal and goes on normally.
    if (providers.isClientDevice.read() != m_clientBody)
        return buildBody();
    if (m_clientBody) {
        // A replaced link client would leave the section showing the old one, so the body is
        // rebuilt around the new one.
        if (m_clientSection && m_clientSection->client() != providers.lanLinkClient.read())
            buildBody();
        return;
    }
    m_company->setLogoNotifier(providers.companyLogo.read());
    m_printers->setCategories(providers.categories.read());
    m_lanLink->setHost(providers.lanLinkHost.read());
    const std::optional<LocalEmployee>& user = providers.currentUser.read();
    // Data management is shown only when a tenant is selected and the signed-in user's role is
    // "admin".
    m_dataSlot->setVisible(providers.currentTenantId.read().has_value() && user && user->role == u"admin");
}

QCoro::Task<void> SettingsScreen::loadPrinters()
{
    QPointer<SettingsScreen> self(this);
    // Held by shared_ptr so the service outlives the await, even if the provider replaces it
    // meanwhile.
    const std::shared_ptr<PrinterService> service = m_context.providers.printerService.read();
    std::vector<SystemPrinter> printers = co_await service->listSystemPrinters();
    if (!self)
        co_return;
    // Stored even when no printer card exists, for example on a client body, so a later main body
    // can use the list.
    m_systemPrinters = printers;
    if (m_printers)
        m_printers->setPrinters(std::move(printers));
}

void SettingsScreen::save()
{
    // Prevents overlapping saves. A client body has none of the cards that save reads.
    if (m_saving || m_clientBody)
        return;
    if (!m_workingBook) {
        showSnack(QStringLiteral("صحّح بيانات العملات (رمز مكرر أو سعر صرف غير صالح) قبل الحفظ"), true);
        return;
    }
    m_saving = true;
    m_save->setBusy(true);
    ProviderGraph& providers = m_context.providers;
    PreferencesStore& preferences = *providers.platform().preferences;
    // Only the name has a provider cell to invalidate, so the failure path needs to know whether
    // it reached the store.
    bool nameStored = false;
    try {
        preferences.setString(QStringLiteral("company_name"), m_company->nameField()->text().trimmed());
        nameStored = true;
        m_workingBook->save(preferences);
        // A limit that is not a whole number above 0 leaves the stored one.
        const std::optional<qint64> limit = parseWholeNumber(m_lanLink->maxDevicesField()->text().trimmed());
        if (limit && *limit > 0)
            preferences.setInt(QStringLiteral("max_linked_devices"), *limit);
        m_printers->choices().save(preferences);
    } catch (const std::exception&) {
        // What was stored stays stored, but the user must not take the
        // settings for saved: say so and keep the page with its values.
        if (nameStored)
            providers.companyName.invalidate();
        m_saving = false;
        m_save->setBusy(false);
        showSnack(QStringLiteral("تعذر إكمال حفظ الإعدادات، لم تُحفظ كل القيم. حاول مرة أخرى."), true);
        return;
    }
    // Printing, the pairing code and a reopened settings page use the new name at once.
    providers.companyName.invalidate();
    // Shown before closing, while the page is still current, because showSnack drops messages from
    // a page that has left.
    showSnack(QStringLiteral("تم حفظ الإعدادات بنجاح"), false);
    m_saving = false;
    m_save->setBusy(false);
    closeSettings();
}

QCoro::Task<void> SettingsScreen::pickLogo()
{
    QPointer<SettingsScreen> self(this);
    const std::shared_ptr<FileDialogs> dialogs = m_fileDialogs;
    // Without file dialogs the pick does nothing.
    if (!dialogs)
        co_return;
    const QString title = QStringLiteral("اختيار شعار");
    const QStringList filters{QStringLiteral("الصور (*.png *.jpg *.jpeg *.gif *.bmp *.webp)")};
    const std::optional<QString> path = co_await dialogs->chooseFileToOpen(title, filters);
    // Stops when the user cancelled or the page was destroyed while the dialog was open.
    if (!self || !path || path->isEmpty())
        co_return;
    QByteArray bytes;
    QFile file(*path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Bytes that are no picture would print as nothing: refuse them now.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        showSnack(QStringLiteral("تعذر قراءة ملف الصورة"), true);
        co_return;
    }
    try {
        // Stores the logo at once. The notifier's changed signal is what updates the card's
        // preview.
        m_context.providers.companyLogo.read()->setLogo(bytes);
    } catch (const std::exception&) {
        showSnack(QStringLiteral("تعذر حفظ شعار الشركة"), true);
        co_return;
    }
    showSnack(QStringLiteral("تم حفظ شعار الشركة"), false);
}

void SettingsScreen::removeLogo()
{
    try {
        // Like picking, removal is stored at once, and the preview follows through the notifier.
        m_context.providers.companyLogo.read()->removeLogo();
    } catch (const std::exception&) {
        showSnack(QStringLiteral("تعذر حذف الشعار"), true);
        return;
    }
    showSnack(QStringLiteral("تم حذف الشعار، سيُستخدم اسم الشركة"), false);
}

QCoro::Task<void> SettingsScreen::changeRole(QString targetRole)
{
    // The result is ignored because switchDeviceRole shows its own messages, and the provider
    // change drives the rebuild.
    co_await switchDeviceRole(this, m_context, std::move(targetRole));
}

void SettingsScreen::closeSettings()
{
    AppRouter& router = m_context.router;
    if (router.currentPage() != this)
        return;
    // Goes back when there is history; otherwise it lands on the home page.
    if (router.canPop())
        router.pop();
    else
        router.go(QStringLiteral("/home"));
}

void SettingsScreen::showSnack(const QString& text, bool error)
{
    // Drops a message only when the page is both hidden and no longer current, so work that
    // finishes after leaving stays silent.
    if (!isVisible() && m_context.router.currentPage() != this)
        return;
    m_context.snackBar.showMessage(text, error ? SnackBarHost::Kind::Error : SnackBarHost::Kind::Success);
}

} // namespace norvelle
