/*
 * Builds the company card: a name field prefilled with the given name, a fixed-size logo preview,
 * a pick button and a remove button. The two buttons only re-emit their clicks as signals, so the
 * owner does the work. showLogo redraws the preview and the buttons. It runs once at construction,
 * again whenever a notifier is set, and on each of that notifier's changed signals. The notifier's
 * state holds the logo's raw bytes, and bytes that do not decode to an image count as no logo.
 */
#include "screens/settings/company_card.h"

#include "providers/company_logo_notifier.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/labeled_field.h"
#include "ui/painted_icon.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Side in logical pixels of the square preview, which is also the box a chosen logo is scaled to
// fit into.
constexpr int kPreviewSide = 96;

} // namespace

CompanyCard::CompanyCard(const QString& companyName, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);

    auto* name = new LabeledField(QStringLiteral("اسم الشركة"));
    m_name = name->edit();
    m_name->setText(companyName);
    m_name->setPlaceholderText(QStringLiteral("أدخل اسم الشركة الذي يظهر على الفاتورة"));
    name->label()->setProperty(ThemeProperty::role, ThemeRole::strongText);
    layout->addWidget(name);

    auto* logoLabel = new QLabel(QStringLiteral("الشعار"));
    logoLabel->setProperty(ThemeProperty::role, ThemeRole::strongText);
    layout->addWidget(logoLabel);
    auto* note = new QLabel(QStringLiteral("يظهر على الفاتورة بدلاً من الاسم، وإن لم يُحدَّد يُستخدم اسم الشركة."));
    note->setWordWrap(true);
    note->setProperty(ThemeProperty::role, ThemeRole::mutedText);
    layout->addWidget(note);

    auto* row = new QHBoxLayout;
    row->setSpacing(ThemeSize::cardSpacing);
    m_preview = new QLabel;
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAccessibleName(QStringLiteral("معاينة الشعار"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setProperty(ThemeProperty::role, ThemeRole::card);
    m_pick = new QPushButton;
    m_pick->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    m_remove = new QPushButton(QStringLiteral("حذف الشعار"));
    m_remove->setProperty(ThemeProperty::role, ThemeRole::destructiveButton);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pick);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    row->addWidget(m_preview);
    row->addLayout(buttons);
    row->addStretch();
    layout->addLayout(row);

    connect(m_pick, &QPushButton::clicked, this, &CompanyCard::pickRequested);
    connect(m_remove, &QPushButton::clicked, this, &CompanyCard::removeRequested);
    // No notifier is set yet, so this shows the camera placeholder, hides the remove button and
    // labels the pick button for a first choice.
    showLogo();
}

void CompanyCard::setLogoNotifier(std::shared_ptr<CompanyLogoNotifier> logo)
{
    // Cuts every connection from the old notifier to this card first, so a replaced notifier can
    // no longer redraw the preview.
    if (m_logo)
        m_logo->disconnect(this);
    m_logo = std::move(logo);
    if (m_logo)
        connect(m_logo.get(), &CompanyLogoNotifier::changed, this, &CompanyCard::showLogo);
    showLogo();
}

void CompanyCard::showLogo()
{
    // A missing notifier, an empty state and bytes that fail to decode all give a null image, and
    // so the placeholder.
    const QImage image = m_logo && m_logo->state() ? QImage::fromData(*m_logo->state()) : QImage();
    const bool hasLogo = !image.isNull();
    if (hasLogo) {
        const qreal ratio = devicePixelRatioF();
        // Scales in device pixels and then tags the pixmap with the ratio so it stays sharp. At
        // ratio 2 a 400x200 logo fits the 192x192 box as 192x96 and is drawn as 96x48 logical
        // pixels.
        QPixmap picture = QPixmap::fromImage(image.scaled(QSize(kPreviewSide, kPreviewSide) * ratio,
                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        m_preview->setPixmap(picture);
    } else {
        m_preview->setPixmap(paintedIcon(IconGlyph::Camera, QColor::fromRgba(AppColors::mutedText))
                                 .pixmap(QSize(ThemeSize::lockIcon, ThemeSize::lockIcon)));
    }
    // Kept for showsLogo, so callers can tell the logo from the placeholder without inspecting the
    // pixmap.
    m_showsLogo = hasLogo;
    m_pick->setText(hasLogo ? QStringLiteral("تغيير الشعار") : QStringLiteral("اختيار شعار"));
    // Removing only makes sense while a logo is shown.
    m_remove->setVisible(hasLogo);
}

} // namespace norvelle
