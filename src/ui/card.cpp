/*
 * Card builds an outlined frame with a wrapped plain-text title above a body layout, spaced by the
 * theme's sizes. It tags the frame and the title with theme roles for the style sheet. setTitle
 * keeps the label and its visibility in step with the text. After readAsForm, a changed title is
 * also announced to accessibility clients.
 */
#include "ui/card.h"

#include "ui/accessibility/named_accessible.h"
#include "ui/app_theme.h"

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>

namespace norvelle {

Card::Card(const QString& title, QWidget* parent) : QFrame(parent), m_title(new QLabel(this))
{
    setProperty(ThemeProperty::role, ThemeRole::card);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setProperty(ThemeProperty::role, ThemeRole::cardTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ThemeSize::cardPadding, ThemeSize::cardPadding, ThemeSize::cardPadding,
                               ThemeSize::cardPadding);
    layout->setSpacing(ThemeSize::cardSpacing);
    layout->addWidget(m_title);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(ThemeSize::cardSpacing);
    // Stretch 1 gives the body the spare height, so the title keeps its own height.
    layout->addLayout(m_body, 1);
    // This goes through setTitle so an empty title starts hidden; m_readAsForm is still false, so
    // no event is sent.
    setTitle(title);
}

void Card::addWidget(QWidget* widget, int stretch)
{
    m_body->addWidget(widget, stretch);
}

void Card::setTitle(const QString& title)
{
    // The text is compared before setText, so setting the same title sends no name event.
    const bool renamed = title != m_title->text();
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    if (renamed && m_readAsForm) {
        // A client that keeps the names it read (a reader's library does
        // while it listens) reads it again.
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Card::readAsForm()
{
    m_readAsForm = true;
    readAsNamed<Card>(this, QAccessible::Form, [](const Card& card) { return card.title(); });
}

QString Card::title() const
{
    return m_title->text();
}

} // namespace norvelle
