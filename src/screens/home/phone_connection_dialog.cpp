/*
 * Builds the pairing dialog and then fills it asynchronously from the shared socket bridge. The
 * constructor lays out an intro line, six label/value rows, a read-only JSON box, a QR square, a
 * note and an error line, all empty or holding placeholders. The first showEvent starts
 * refreshConnectionData, and each connectivity report starts it again. A refresh awaits the bridge
 * session, writes the six values into m_values in the order the rows were built, and puts the same
 * payload into the body box and the QR. It then picks the note from the address. The text
 * accessors read back what those widgets currently show.
 */
#include "screens/home/phone_connection_dialog.h"

#include "providers/app_providers.h"
#include "services/link/link_access_token.h"
#include "services/phone/socket_bridge_service.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/message_line.h"
#include "ui/responsive_row.h"
#include "ui/snack_bar_host.h"
#include "util/fire_and_forget.h"
#include "widgets/qr_square.h"
#include "widgets/wrapped_text.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The widest the content grows; narrower windows narrow it.
constexpr int kPhoneDialogWidth = 460;
constexpr int kQrSide = 180;
// Lines of monospace text the body box shows without scrolling; it sets the box's fixed height.
constexpr int kBodyLines = 7;
// Below this width a row's label stands above its value.
constexpr int kRowSideBySideFrom = 360;

// The only address that gets the "no real LAN address" note; the note also starts as that text
// until the first refresh replaces it.
const QString kLoopback = QStringLiteral("127.0.0.1");

// Plain text so that characters in a value that look like markup are shown as written; wrapping
// lets long values narrow with the dialog.
QLabel* textLine(const QString& text, const char* role)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty(ThemeProperty::role, role);
    return label;
}

// An exact comparison with kLoopback; every other address gets the general note.
QString noteFor(const QString& address)
{
    if (address == kLoopback)
        return QStringLiteral("لم يتم العثور على عنوان LAN حقيقي، لذا سيتم استخدام localhost. تأكد من اتصال الجهاز "
                              "بالواي-فاي أو الشبكة المحلية نفسها.");
    return QStringLiteral("هذا العنوان يُحدّث تلقائيًا عند تغيير الشبكة. تأكد أن الهاتف والكمبيوتر متصلان بنفس الشبكة "
                          "قبل المسح.");
}

} // namespace

// m_note starts with the loopback note, and the body box starts with "{}", until a refresh
// succeeds.
PhoneConnectionDialog::PhoneConnectionDialog(AppContext& context, QWidget* parent)
    : AppDialog(parent, QStringLiteral("ربط التطبيق الخارجي بالهاتف"), Dismissal::OutsideTapOrEsc),
      m_context(context), m_body(new QPlainTextEdit), m_qr(new QrSquare(kQrSide)),
      m_note(textLine(noteFor(kLoopback), ThemeRole::mutedText)), m_error(new MessageLine)
{
    const QMargins margins = panel()->layout()->contentsMargins();
    // The panel's maximum includes its own margins, so the content itself is at most
    // kPhoneDialogWidth wide; margins of 24 on each side give a panel of at most 460+48 = 508.
    panel()->setMaximumWidth(kPhoneDialogWidth + margins.left() + margins.right());

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);
    column->addWidget(textLine(
        QStringLiteral("استخدم هذه البيانات داخل التطبيق الخارجي أو امسح QR أدناه لإرسال طلب POST إلى الكاشير:"),
        ThemeRole::dialogContent));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(ThemeSize::fieldSpacing);
    // The order of these six labels is the order in which refreshConnectionData writes its values
    // into m_values, so adding or moving a label must be matched there.
    for (const char* label : {"اسم الجهاز:", "عنوان الواي فاي:", "المنفذ:", "الرابط:", "الطريقة:", "التوكن:"})
        rows->addWidget(buildInfoRow(QString::fromUtf8(label)));
    column->addLayout(rows);

    auto* box = new QFrame;
    box->setProperty(ThemeProperty::role, ThemeRole::card);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(textLine(QStringLiteral("صيغة الـ body المتوقعه:"), ThemeRole::strongText));
    // JSON reads left to right and has no spaces to wrap at.
    m_body->setReadOnly(true);
    m_body->setLayoutDirection(Qt::LeftToRight);
    m_body->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_body->setWordWrapMode(QTextOption::WrapAnywhere);
    m_body->setPlainText(QStringLiteral("{}"));
    // Fits kBodyLines lines plus the frame on both sides and 8 pixels more; a 16-pixel line
    // spacing and a 1-pixel frame give 16*7+2+8 = 122.
    m_body->setFixedHeight(m_body->fontMetrics().lineSpacing() * kBodyLines + 2 * m_body->frameWidth() + 8);
    m_body->setAccessibleName(QStringLiteral("صيغة الـ body المتوقعه:"));
    boxLayout->addWidget(m_body);
    column->addWidget(box);

    column->addWidget(m_qr, 0, Qt::AlignHCenter);
    column->addWidget(m_note);
    column->addWidget(m_error);

    // The content takes the width of the dialog's scrolling body; every part
    // of it narrows to that (long values wrap), so nothing is cut off at the side.
    body()->addWidget(content);

    m_copy = addButton(QStringLiteral("نسخ البيانات"), ButtonKind::Text);
    m_ok = addButton(QStringLiteral("حسناً"), ButtonKind::Filled);
    connect(m_copy, &QPushButton::clicked, this, &PhoneConnectionDialog::copyBody);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Every report of the network looks the address up again; the dialog's
    // connection ends with the dialog.
    connect(m_context.providers.platform().connectivity.get(), &ConnectivityMonitor::connectivityChanged, this,
            [this] { fireAndForget(refreshConnectionData(), QStringLiteral("Phone connection refresh error")); });
}

QWidget* PhoneConnectionDialog::buildInfoRow(const QString& label)
{
    auto* row = new ResponsiveRow(kRowSideBySideFrom);
    row->setSpacing(6);
    auto* name = textLine(label, ThemeRole::strongText);
    // Only the value wraps: the label stays on one line with stretch 0, and the value takes the
    // remaining width with stretch 1.
    name->setWordWrap(false);
    name->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto* value = new WrappedText;
    row->addWidget(name, 0);
    row->addWidget(value, 1);
    // m_values grows in row order, which refreshConnectionData and infoValues index by.
    m_values << value;
    return row;
}

void PhoneConnectionDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    // Only the first show starts a refresh; later shows of the same dialog rely on connectivity
    // reports.
    if (m_opened)
        return;
    m_opened = true;
    fireAndForget(refreshConnectionData(), QStringLiteral("Phone connection refresh error"));
}

QCoro::Task<void> PhoneConnectionDialog::refreshConnectionData()
{
    // Taken before the first suspension so that, after the await, the code can tell whether the
    // dialog was deleted meanwhile.
    QPointer<PhoneConnectionDialog> self(this);
    // A connectivity report that arrives while the dialog is hidden does nothing.
    if (!isVisible())
        co_return;
    m_qr->setLoading();
    const PlatformServices& platform = m_context.providers.platform();
    SocketBridgeService& bridge = SocketBridgeService::instance();
    // The bridge is a single process-wide instance; it is given this platform's preferences before
    // the session is ensured.
    bridge.usePreferences(platform.preferences);
    auto task = bridge.ensureSession(QStringLiteral("Norvelle-Pos-") + platform.hostInfo->hostName());
    co_await std::move(task);
    // self is tested before isVisible, since calling isVisible on a deleted dialog would use freed
    // memory.
    if (!self || !isVisible())
        co_return; // closed meanwhile: nothing to show

    QString token;
    QByteArray payload;
    // If either call throws, the rows, the body and the QR keep their previous contents (the QR
    // stays loading), and only the error line changes.
    try {
        token = ensureLinkAccessToken(*platform.preferences);
        payload = QByteArray::fromStdString(bridge.buildQrPayload().dump());
    } catch (const std::exception& e) {
        m_error->setMessage(QStringLiteral("تعذّر تجهيز بيانات الربط: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // A successful pass clears any error left by an earlier failed one.
    m_error->setMessage({});
    const QString address = bridge.hostIp();
    const QString port = QString::number(bridge.port());
    const QStringList values = {bridge.deviceName(),
                                address,
                                port,
                                QStringLiteral("http://") + address + u':' + port + QStringLiteral("/notify"),
                                QStringLiteral("POST"),
                                token};
    // The six values line up with the six rows built in the constructor, index for index.
    for (qsizetype i = 0; i < values.size(); ++i)
        m_values[i]->setText(values[i]);
    m_body->setPlainText(QString::fromUtf8(payload));
    // The QR and the body box show the same payload bytes.
    m_qr->setText(payload);
    m_note->setText(noteFor(address));
}

void PhoneConnectionDialog::copyBody()
{
    // Copies whatever the body box shows, which is "{}" before the first successful refresh.
    m_context.providers.platform().clipboard->setText(bodyText());
    m_context.snackBar.showMessage(QStringLiteral("تم نسخ طلب POST الخاص بالـ body"), SnackBarHost::Kind::Success);
}

QStringList PhoneConnectionDialog::infoValues() const
{
    QStringList texts;
    for (const WrappedText* value : m_values)
        texts << value->text();
    return texts;
}

QString PhoneConnectionDialog::bodyText() const
{
    return m_body->toPlainText();
}

QString PhoneConnectionDialog::noteText() const
{
    return m_note->text();
}

QString PhoneConnectionDialog::errorText() const
{
    return m_error->message();
}

} // namespace norvelle
