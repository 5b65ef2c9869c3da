/*
 * Builds the pairing screen of a running LAN host. pairingViewOf takes a snapshot of the host (QR
 * payload, address, port, the token read from that payload, linked devices and their limit), and
 * PairingDetails lays that snapshot out once as a QR label, a selectable address box, a device
 * count and one line per device. The widget does not follow the host afterwards, so showing a
 * change needs a new view and a new widget. The accessors return the QR image and the label texts
 * as they were built.
 */
#include "widgets/pairing_details.h"

#include "platform/qr_image.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/painted_icon.h"
#include "util/bidi_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Pixels per QR module: a pairing payload (version 10 or so) stays under 300
// pixels, which fits the narrowest window and scans from a phone.
constexpr int kModulePixels = 4;

// Centred, wrapped hint text in the muted role; used for both instructions around the address box.
QLabel* mutedLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    return label;
}

} // namespace

// The token is read back out of the payload, so the hand-entry box shows the same token the QR
// code carries; a payload without a "token" key gives an empty token.
PairingView pairingViewOf(const LanLinkHost& host, const QString& companyName)
{
    PairingView view;
    const nlohmann::ordered_json payload = host.buildQrPayload(companyName);
    // dump() with no indent gives the compact JSON text that the QR image is built from.
    view.payload = QByteArray::fromStdString(payload.dump());
    view.address = host.hostAddress();
    view.port = host.port();
    view.token = QString::fromStdString(payload.value("token", std::string()));
    view.devices = host.linkedDevices();
    view.maxDevices = host.maxDevices();
    return view;
}

// The QR image is made in the initializer and kept in m_qr, so qrPicture returns the very image
// that was handed to the label rather than reading it back.
PairingDetails::PairingDetails(const PairingView& view, QWidget* parent)
    : QWidget(parent), m_qr(qrImage(view.payload, kModulePixels))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    auto* qr = new QLabel;
    qr->setPixmap(QPixmap::fromImage(m_qr));
    qr->setAccessibleName(QStringLiteral("رمز QR للربط"));
    layout->addWidget(qr, 0, Qt::AlignHCenter);
    layout->addWidget(mutedLine(QStringLiteral("امسح هذا الرمز من زر \"الاتصال بتطبيق الكاشير\" في شاشة تسجيل الدخول على هاتف الويتر")));

    auto* box = new QFrame;
    box->setProperty(ThemeProperty::role, ThemeRole::card);
    auto* boxLayout = new QVBoxLayout(box);
    m_address = new QLabel(QStringLiteral("عنوان الشبكة: ") + view.address + u'\n' + QStringLiteral("المنفذ: ") +
                           QString::number(view.port) + u'\n' + QStringLiteral("رمز الوصول: ") + view.token);
    // Plain text, a fixed-width font and mouse selection let the address, port and token be read
    // exactly and copied for pairing by hand.
    m_address->setTextFormat(Qt::PlainText);
    m_address->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setWordWrap(true);
    boxLayout->addWidget(m_address);
    layout->addWidget(box);
    layout->addWidget(mutedLine(QStringLiteral("أو أدخل هذه البيانات يدوياً إن تعذّر مسح الرمز.")));

    // "1 / 2" kept left to right inside the Arabic line, which would otherwise show it as "2 / 1".
    m_devicesLine = new QLabel(QStringLiteral("الأجهزة المتصلة الآن: ") +
                               isolateLeftToRight(QString::number(view.devices.size()) + QStringLiteral(" / ") +
                                                  QString::number(view.maxDevices)));
    m_devicesLine->setProperty(ThemeProperty::role, ThemeRole::strongText);
    layout->addWidget(m_devicesLine);
    // With no devices the count reads "0 / max" and this muted note stands in for the device
    // lines.
    if (view.devices.empty()) {
        auto* none = new QLabel(QStringLiteral("لا يوجد جهاز متصل حالياً"));
        none->setProperty(ThemeProperty::role, ThemeRole::mutedText);
        layout->addWidget(none);
    }
    for (const LinkedDeviceInfo& device : view.devices) {
        auto* line = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(paintedIcon(IconGlyph::Phone, QColor::fromRgba(AppColors::text))
                            .pixmap(QSize(ThemeSize::statusIcon, ThemeSize::statusIcon)));
        auto* name = new QLabel(device.deviceName);
        name->setTextFormat(Qt::PlainText); // the device named itself
        line->addWidget(icon);
        line->addWidget(name, 1);
        layout->addLayout(line);
    }
}

QImage PairingDetails::qrPicture() const
{
    return m_qr;
}

// Strips U+2066 (left-to-right isolate) and U+2069 (pop directional isolate), Unicode's direction
// marks, so the returned line holds only the visible characters such as "1 / 2".
QString PairingDetails::devicesLine() const
{
    QString line = m_devicesLine->text();
    line.remove(QChar(0x2066));
    line.remove(QChar(0x2069));
    return line;
}

QString PairingDetails::addressText() const
{
    return m_address->text();
}

} // namespace norvelle
