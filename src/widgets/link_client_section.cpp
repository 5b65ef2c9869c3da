/*
 * Shows a client device's link to the main cashier as a titled box whose icon, text and colour
 * role follow the client's connection state, plus two buttons that only re-emit their clicks as
 * the section's own signals. The constructor builds the layout, subscribes showState to the
 * client's connectedChanged signal when there is a client, and then calls showState once with the
 * current state. showState reads the host address and port from the client, builds the status
 * text, picks the icon and box role, and repolishes the widgets so the style picks up the new
 * role.
 */
#include "widgets/link_client_section.h"

#include "services/link/lan_link_client.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_text_button.h"
#include "ui/responsive_row.h"
#include "ui/painted_icon.h"

#include <QFrame>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace norvelle {

// The client may be null; then nothing is subscribed and the section shows the disconnected line
// without the reconnect note.
LinkClientSection::LinkClientSection(std::shared_ptr<LanLinkClient> client, QWidget* parent)
    : QWidget(parent), m_client(std::move(client)), m_box(new QFrame), m_icon(new QLabel), m_text(new QLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    auto* title = new QLabel(QStringLiteral("حالة الارتباط بالكاشير الرئيسي"));
    title->setProperty(ThemeProperty::role, ThemeRole::strongText);
    layout->addWidget(title);

    m_text->setTextFormat(Qt::PlainText); // the address was typed or received
    m_text->setWordWrap(true);
    auto* boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    boxLayout->setSpacing(10);
    boxLayout->addWidget(m_icon, 0, Qt::AlignVCenter);
    boxLayout->addWidget(m_text, 1);
    layout->addWidget(m_box);

    auto* buttons = new ResponsiveRow(420); // one under the other in a narrow window
    auto* pairAgain = new IconTextButton(QIcon(), QStringLiteral("إعادة الربط"));
    auto* toHost = new IconTextButton(QIcon(), QStringLiteral("تحويل لجهاز رئيسي"));
    toHost->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    for (QPushButton* button : {static_cast<QPushButton*>(pairAgain), static_cast<QPushButton*>(toHost)})
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // may cut its text when narrow
    buttons->addWidget(pairAgain, 1);
    buttons->addWidget(toHost, 1);
    layout->addWidget(buttons);

    // Clicks are only forwarded; what pairing again or switching to a main cashier means is left
    // to whoever listens.
    connect(pairAgain, &QPushButton::clicked, this, &LinkClientSection::pairAgainRequested);
    connect(toHost, &QPushButton::clicked, this, &LinkClientSection::switchToHostRequested);
    if (m_client)
        connect(m_client.get(), &LanLinkClient::connectedChanged, this, &LinkClientSection::showState);
    // Draws the current state now, since the connection only redraws on later signals; without
    // this call the text and icon would stay empty until then.
    showState(m_client && m_client->isConnected());
}

QString LinkClientSection::statusText() const
{
    return m_text->text();
}

void LinkClientSection::showState(bool connected)
{
    m_connected = connected;
    std::optional<QString> ip;
    std::optional<qint64> port;
    // Either read may throw: a throw from hostIp leaves both empty, while a throw from hostPort
    // leaves the address set and the port empty, so the connected text then ends in a bare colon.
    try {
        if (m_client) {
            ip = m_client->hostIp();
            port = m_client->hostPort();
        }
    } catch (const PreferenceTypeError&) {
        // An address stored in another form is no address to reach.
    }
    QString text;
    if (connected) {
        text = QStringLiteral("متصل بالكاشير الرئيسي (") + ip.value_or(QString()) + u':' +
               (port ? QString::number(*port) : QString()) + u')';
    } else {
        text = QStringLiteral("غير متصل حالياً");
        // The reconnect note needs both a non-empty address and a port; for example, an address
        // read with a port that failed gives only the plain disconnected line.
        if (ip && !ip->isEmpty() && port)
            text += QStringLiteral(" - جارٍ محاولة إعادة الاتصال");
    }
    m_text->setText(text);
    m_icon->setPixmap(paintedIcon(connected ? IconGlyph::Wifi : IconGlyph::WifiOff,
                                  QColor::fromRgba(connected ? AppColors::success : AppColors::error))
                          .pixmap(QSize(ThemeSize::statusIcon, ThemeSize::statusIcon), devicePixelRatio()));
    m_box->setProperty(ThemeProperty::role, connected ? ThemeRole::successBox : ThemeRole::errorBox);
    // The colours hang on the role: dress the box and its labels again.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_box, m_icon, m_text}) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

} // namespace norvelle
