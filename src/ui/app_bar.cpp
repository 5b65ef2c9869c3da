/*
 * Builds the bar at the top of a page as a fixed-height frame styled through theme role
 * properties, with the icon button and a plain-text title laid out in one row.
 */
#include "ui/app_bar.h"

#include "ui/app_theme.h"
#include "ui/harmless_controls.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace norvelle {

AppBar::AppBar(IconGlyph glyph, const QString& tooltip, const QString& title, QWidget* parent)
    : QFrame(parent), m_button(makeIconButton(glyph, tooltip, this)), m_title(new QLabel(title, this))
{
    setProperty(ThemeProperty::role, ThemeRole::appBar);
    setFixedHeight(ThemeSize::appBarHeight);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty(ThemeProperty::role, ThemeRole::appBarTitle);
    m_title->setVisible(!title.isEmpty());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(m_button);
    markHarmless(m_button); // it goes back or closes the page
    row->addWidget(m_title, 1);
    // Without a title, the label is hidden and a stretch takes its place, keeping the button at
    // the start side.
    if (title.isEmpty())
        row->addStretch(1);
}

} // namespace norvelle
