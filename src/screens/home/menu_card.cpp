#include "screens/home/menu_card.h"

#include "ui/harmless_controls.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/enter_presses.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

namespace norvelle {

namespace {

constexpr int kArrowSize = 22;
constexpr double kDimmedOpacity = 0.5;

} // namespace

MenuCard::MenuCard(const QString& title, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), m_title(wrappedLabel(title, ThemeRole::menuCardTitle, this)),
      m_subtitle(wrappedLabel(subtitle, ThemeRole::mutedText, this)), m_arrow(new QLabel(this))
{
    setText(title);
    setProperty(ThemeProperty::role, ThemeRole::menuCard);
    markHarmless(this); // it opens a page
    pressOnEnter(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the grid decides the size
    // Taps anywhere on the card, its texts included, belong to the card.
    for (QLabel* part : {m_title, m_subtitle, m_arrow})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    showAvailability();

    auto* arrowRow = new QHBoxLayout;
    arrowRow->addStretch(1);
    arrowRow->addWidget(m_arrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ThemeSize::cardPadding, ThemeSize::cardPadding, ThemeSize::cardPadding,
                               ThemeSize::cardPadding);
    layout->setSpacing(6);
    layout->addStretch(1);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addStretch(1);
    layout->addLayout(arrowRow);
}

QString MenuCard::subtitle() const
{
    return m_subtitle->text();
}

void MenuCard::setKey(const QString& key)
{
    m_key = key;
    describe();
}

void MenuCard::setUnavailable(const QString& reason)
{
    m_reason = reason;
    showAvailability();
    describe();
}

void MenuCard::describe()
{
    QStringList parts;
    if (!m_key.isEmpty())
        parts << m_key;
    if (!m_reason.isEmpty())
        parts << m_reason;
    setAccessibleDescription(parts.join(QStringLiteral("، ")));
}

void MenuCard::showAvailability()
{
    // The theme dresses the card and its title by the property when polished.
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_title)}) {
        part->setProperty(ThemeProperty::unavailable, !isAvailable());
        part->style()->unpolish(part);
        part->style()->polish(part);
    }
    // Dimmed as a whole, so that a card out of reach reads as such at a glance.
    if (isAvailable()) {
        setGraphicsEffect(nullptr);
    } else if (!graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(kDimmedOpacity);
        setGraphicsEffect(dim);
    }
    paintArrow();
}

void MenuCard::paintArrow()
{
    // The back arrow points to the start side; onward is its mirror image.
    const QColor colour = QColor::fromRgba(isAvailable() ? AppColors::primary : AppColors::mutedText);
    const QPixmap back = paintedIcon(IconGlyph::Back, colour).pixmap(QSize(kArrowSize, kArrowSize), devicePixelRatio());
    m_arrow->setPixmap(QPixmap::fromImage(back.toImage().mirrored(true, false)));
}

void MenuCard::paintEvent(QPaintEvent*)
{
    // The look comes from the theme's rules for the card's role.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace norvelle
