#include "screens/link/link_pairing_screen.h"

#include "providers/app_providers.h"
#include "providers/cashier_link.h"
#include "ui/app_bar.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/centred_column.h"
#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/message_line.h"
#include "ui/painted_icon.h"
#include "ui/progress_button.h"
#include "util/decimal_parse.h"
#include "util/fire_and_forget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int pairingCardWidth = 420;
constexpr int pairingIconSize = 56;

// A port is a whole number a socket can take; a larger one would be cut down
// to some other port without a word.
std::optional<qint64> readPort(const QString& text)
{
    const std::optional<qint64> port = parseWholeNumber(text.trimmed());
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return port;
}

FieldRule portRule()
{
    return FieldRules::allOf({FieldRules::required(), [](const QString& text) -> std::optional<QString> {
                                  if (!readPort(text))
                                      return QStringLiteral("رقم غير صحيح");
                                  return std::nullopt;
                              }});
}

std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QLabel* wrappedLine(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty(ThemeProperty::role, role);
    return label;
}

} // namespace

LinkPairingScreen::LinkPairingScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_form(new Form(this))
{
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(paintedIcon(IconGlyph::WifiTethering, QColor::fromRgba(AppColors::primary))
                        .pixmap(QSize(pairingIconSize, pairingIconSize), devicePixelRatio()));
    auto* title = wrappedLine(QStringLiteral("ربط بجهاز الكاشير الرئيسي"), ThemeRole::cardTitle);
    auto* hint = wrappedLine(QStringLiteral("اطلب من جهاز الكاشير الرئيسي فتح \"بدء استقبال أجهزة الويتر\" من "
                                            "الإعدادات، وأدخل بيانات الاتصال الظاهرة هناك."),
                             ThemeRole::mutedText);

    auto* address = new LabeledField(QStringLiteral("عنوان الكاشير الرئيسي (IP) *"));
    m_address = address->edit();
    auto* port = new LabeledField(QStringLiteral("المنفذ (Port) *"));
    m_port = port->edit();
    m_port->setText(QStringLiteral("8781"));
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    auto* deviceName = new LabeledField(QStringLiteral("اسم هذا الجهاز (يظهر عند الكاشير الرئيسي)"));
    m_deviceName = deviceName->edit();
    m_deviceName->setText(QStringLiteral("هاتف ويتر"));
    auto* token = new LabeledField(QStringLiteral("رمز الوصول *"), IconGlyph::Lock);
    m_token = token->edit();
    // The token admits any device to the main cashier's tables: not shown to
    // whoever looks over the shoulder.
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    m_error = new MessageLine;
    m_connect = new ProgressButton(paintedIcon(IconGlyph::Link, QColor::fromRgba(AppColors::background),
                                               QColor::fromRgba(AppColors::disabledButtonText)),
                                   QStringLiteral("اتصال"), QStringLiteral("جارٍ الاتصال..."));

    auto* card = new Card;
    for (QWidget* widget : std::initializer_list<QWidget*>{icon, title, hint, address, port, deviceName, token,
                                                            m_error, m_connect})
        card->addWidget(widget);

    m_form->addRow(address, m_address, FieldRules::required());
    m_form->addRow(port, m_port, portRule());
    m_form->addRow(token, m_token, FieldRules::required());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control, never to the unnamed pane around
    // them; a click on the pane still lets its keys scroll it.
    scroll->setFocusPolicy(Qt::ClickFocus);
    auto* centre = new QWidget;
    QLayout* centreLayout = centredColumn(card, pairingCardWidth);
    centreLayout->setContentsMargins(16, 16, 16, 16);
    centre->setLayout(centreLayout);
    scroll->setWidget(centre);
    // The way back, for whoever opened the form from another page (the
    // settings, the scanner page); a device that starts here has none.
    m_bar = new AppBar(IconGlyph::Back, QStringLiteral("رجوع"));
    m_bar->hide();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_bar);
    outer->addWidget(scroll, 1);

    connect(m_connect, &QPushButton::clicked, this, &LinkPairingScreen::submit);
    for (QLineEdit* field : {m_address, m_port, m_deviceName, m_token})
        connect(field, &QLineEdit::returnPressed, this, &LinkPairingScreen::submit);

    // The bar's button and the key a desktop goes back with.
    connect(m_bar->button(), &QToolButton::clicked, this, &LinkPairingScreen::goBack);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &LinkPairingScreen::goBack);

    fillFromCurrentLink();
}

void LinkPairingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page is shown before the router counts it on its stack: look again
    // once the navigation that showed it has finished.
    QTimer::singleShot(0, this, [this] { m_bar->setVisible(m_context.router.canPop()); });
}

void LinkPairingScreen::goBack()
{
    if (!m_busy && m_context.router.canPop())
        m_context.router.pop(false);
}

void LinkPairingScreen::fillFromCurrentLink()
{
    // Pairing again starts from what the client uses now; a main cashier has
    // no client and starts from the defaults.
    const std::shared_ptr<LanLinkClient> client = m_context.providers.lanLinkClient.read();
    if (!client)
        return;
    try {
        if (const std::optional<QString> ip = client->hostIp())
            m_address->setText(*ip);
        if (const std::optional<qint64> port = client->hostPort())
            m_port->setText(QString::number(*port));
        m_deviceName->setText(client->deviceName());
        if (const auto token = m_context.providers.platform().preferences->getString(QStringLiteral("link_access_token")))
            m_token->setText(*token);
    } catch (const PreferenceTypeError&) {
        // A value stored in another form is no value to offer: the field keeps its default.
    }
}

QString LinkPairingScreen::errorText() const
{
    return m_error->message();
}

QString LinkPairingScreen::fieldError(QLineEdit* field) const
{
    for (QWidget* widget = field; widget; widget = widget->parentWidget())
        if (auto* row = qobject_cast<FormRow*>(widget))
            return row->errorText();
    return {};
}

void LinkPairingScreen::setError(const QString& text)
{
    m_error->setMessage(text);
}

void LinkPairingScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_connect->setBusy(busy);
    m_bar->button()->setEnabled(!busy); // the attempt is awaited here
}

void LinkPairingScreen::submit()
{
    if (m_busy || !m_form->validate())
        return;
    const std::optional<qint64> port = readPort(m_port->text());
    if (!port)
        return; // the rule above has said so already
    setBusy(true);
    setError({});
    fireAndForget(pair(m_address->text().trimmed(), *port, trimmedOrNone(m_deviceName->text()), m_token->text().trimmed()),
                  QStringLiteral("Pairing error"));
}

QCoro::Task<void> LinkPairingScreen::pair(QString host, qint64 port, std::optional<QString> deviceName, QString token)
{
    QPointer<LinkPairingScreen> self(this);
    AppContext& context = m_context;
    CashierLinkResult result;
    try {
        result = co_await attemptCashierLink(context.providers, host, port, deviceName, token);
    } catch (const std::exception& e) {
        // The address or token could not be written here: the device stays as it was.
        result = CashierLinkResult{false, QStringLiteral("تعذّر إكمال الربط: ") + QString::fromUtf8(e.what())};
    }
    if (!self)
        co_return;
    if (result.success) {
        context.router.go(QStringLiteral("/login"));
        co_return;
    }
    setBusy(false);
    setError(result.message.value_or(QString()));
}

} // namespace norvelle
