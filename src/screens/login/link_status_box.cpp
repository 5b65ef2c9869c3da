#include "screens/login/link_status_box.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "services/link/lan_link_client.h"
#include "ui/painted_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace norvelle {

LinkStatusBox::LinkStatusBox(LanLinkClient& client, QWidget* parent)
    : QFrame(parent), m_icon(new QLabel(this)), m_text(new QLabel(this))
{
    m_text->setTextFormat(Qt::PlainText); // the address was typed or received
    m_text->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);

    showState(client, client.isConnected());
    // The signal comes from the client, so the client is alive while the slot runs.
    connect(&client, &LanLinkClient::connectedChanged, this,
            [this, link = &client](bool connected) { showState(*link, connected); });
}

QString LinkStatusBox::text() const
{
    return m_text->text();
}

void LinkStatusBox::showState(LanLinkClient& client, bool connected)
{
    const IconGlyph glyph = connected ? IconGlyph::Wifi : IconGlyph::WifiOff;
    const QRgb colour = connected ? AppColors::success : AppColors::warning;
    setProperty(ThemeProperty::role, connected ? ThemeRole::successBox : ThemeRole::warningBox);
    m_icon->setPixmap(paintedIcon(glyph, QColor::fromRgba(colour))
                          .pixmap(QSize(ThemeSize::statusIcon, ThemeSize::statusIcon), devicePixelRatio()));
    m_text->setText(connected ? QStringLiteral("متصل بالكاشير الرئيسي (") + client.hostIp().value_or(QString()) + u')'
                              : QStringLiteral("غير متصل - جارٍ محاولة إعادة الاتصال..."));
    // The colours hang on the role: dress the box and its labels again.
    for (QWidget* widget : std::initializer_list<QWidget*>{this, m_icon, m_text}) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
}

} // namespace norvelle
