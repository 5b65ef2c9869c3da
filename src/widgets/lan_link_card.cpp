#include "widgets/lan_link_card.h"

#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/icon_text_button.h"
#include "ui/labeled_field.h"
#include "ui/message_line.h"
#include "ui/painted_icon.h"
#include "util/fire_and_forget.h"
#include "widgets/pairing_details.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

LanLinkCard::LanLinkCard(const QString& maxDevicesText, std::function<QString()> companyName, QWidget* parent)
    : QWidget(parent), m_companyName(std::move(companyName))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    auto* limit = new LabeledField(QStringLiteral("الحد الأقصى لعدد الأجهزة المتصلة"));
    m_maxDevices = limit->edit();
    m_maxDevices->setText(maxDevicesText);
    m_maxDevices->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(limit);

    m_serverButton = new IconTextButton(QIcon(), QString()); // its long text may be cut in a narrow window
    // May be narrower than its text: the toolkit's buttons never shrink below it.
    m_serverButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_serverButton);
    m_error = new MessageLine;
    layout->addWidget(m_error);
    m_detailsSlot = new QVBoxLayout;
    m_detailsSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_detailsSlot);

    auto* toClient = new IconTextButton(paintedIcon(IconGlyph::Phone, QColor::fromRgba(AppColors::mutedText)),
                                        QStringLiteral("تحويل هذا الجهاز إلى عميل ويتر متصل بجهاز آخر"));
    toClient->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    toClient->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(toClient);

    connect(m_serverButton, &QPushButton::clicked, this,
            [this] { fireAndForget(toggleServer(), QStringLiteral("LAN host start/stop error")); });
    connect(toClient, &QPushButton::clicked, this, &LanLinkCard::switchToClientRequested);
    render();
}

void LanLinkCard::setHost(std::shared_ptr<LanLinkHost> host)
{
    if (m_host)
        m_host->disconnect(this);
    m_host = std::move(host);
    if (m_host) {
        connect(m_host.get(), &LanLinkHost::runningChanged, this, &LanLinkCard::render);
        connect(m_host.get(), &LanLinkHost::linkedDevicesChanged, this, &LanLinkCard::render);
    }
    render();
}

void LanLinkCard::render()
{
    const bool running = m_host && m_host->isRunning();
    m_serverButton->setText(running ? QStringLiteral("إيقاف استقبال أجهزة الويتر")
                                    : QStringLiteral("بدء استقبال أجهزة الويتر"));
    m_serverButton->setEnabled(m_host && !m_busy);
    delete m_details; // holds no button that could have led here
    QString failure;
    if (running) {
        try {
            m_details = new PairingDetails(pairingViewOf(*m_host, m_companyName()));
            m_detailsSlot->addWidget(m_details);
        } catch (const std::exception&) {
            // Without a stored token no device could be admitted: show no code.
            failure = QStringLiteral("تعذر حفظ رمز الوصول، لا يمكن عرض رمز الربط");
        }
    }
    // Set once: a failure that stands through another redraw is not said again.
    m_error->setMessage(failure);
}

QCoro::Task<void> LanLinkCard::toggleServer()
{
    if (!m_host || m_busy)
        co_return;
    QPointer<LanLinkCard> self(this);
    // Held here: a rebuild of the graph may drop the card's host meanwhile.
    const std::shared_ptr<LanLinkHost> host = m_host;
    m_busy = true;
    render();
    std::exception_ptr failure;
    try {
        if (host->isRunning())
            co_await host->stop();
        else
            co_await host->start();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_busy = false;
        render();
    }
    if (failure)
        std::rethrow_exception(failure); // logged by the caller
}

} // namespace norvelle
