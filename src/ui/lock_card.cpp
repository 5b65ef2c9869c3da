/*
 * Builds the lock card: an icon, an optional heading, a wrapping muted text and one button,
 * stacked in a Card that centredColumn holds at the theme's lock card width. The button's clicks
 * are passed on as buttonClicked, and setIcon can replace the icon at any time.
 */
#include "ui/lock_card.h"

#include "ui/harmless_controls.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/centred_column.h"
#include "ui/painted_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

LockCard::LockCard(const QString& title, const QString& text, const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_card(new Card), m_icon(new QLabel), m_text(new QLabel), m_button(new QPushButton(buttonText))
{
    // The red lock is painted first; a caller's later setIcon replaces it.
    setIcon(IconGlyph::Lock, QColor::fromRgba(AppColors::error));
    m_icon->setAlignment(Qt::AlignCenter);
    auto* heading = new QLabel(title);
    // Plain text, so a title holding markup shows as written.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    heading->setProperty(ThemeProperty::role, ThemeRole::cardTitle);
    heading->setVisible(!title.isEmpty()); // some pages say it all in the text
    m_text->setText(text);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setProperty(ThemeProperty::role, ThemeRole::mutedText);

    m_card->addWidget(m_icon);
    m_card->addWidget(heading);
    m_card->addWidget(m_text);
    m_card->addWidget(m_button);
    setLayout(centredColumn(m_card, ThemeSize::lockCardWidth));
    connect(m_button, &QPushButton::clicked, this, &LockCard::buttonClicked);
    markHarmless(m_button); // it leads back
}

void LockCard::setIcon(IconGlyph glyph, const QColor& colour)
{
    // Drawn at the widget's device pixel ratio at the time of the call, so the icon is painted at
    // that screen's density.
    m_icon->setPixmap(paintedIcon(glyph, colour).pixmap(QSize(ThemeSize::lockIcon, ThemeSize::lockIcon), devicePixelRatio()));
}

} // namespace norvelle
