#include "ui/button_row.h"

#include "ui/app_theme.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QEvent>
#include <QStyle>

#include <cmath>

namespace norvelle {

namespace {

// The share of its normal width a button with smaller text still needs.
constexpr double compactShare = 0.75;

} // namespace

ButtonRow::ButtonRow(QWidget* parent) : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1); // side by side, the buttons gather at the end side
}

void ButtonRow::addButton(QAbstractButton* button)
{
    m_buttons.append(button);
    m_layout->addWidget(button);
    arrange();
}

bool ButtonRow::isCompact(const QAbstractButton* button)
{
    return button->property(ThemeProperty::fit).toString() == QLatin1String("compact");
}

void ButtonRow::setCompact(QAbstractButton* button, bool compact)
{
    button->setProperty(ThemeProperty::fit, compact ? QStringLiteral("compact") : QString());
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->updateGeometry();
}

QSize ButtonRow::minimumSizeHint() const
{
    // As narrow as the widest button with its smaller text: the row decides
    // itself how to use what it is given.
    int widest = 0;
    for (const QAbstractButton* button : m_buttons) {
        if (!button || button->isHidden())
            continue;
        const int normal = m_normalWidths.value(button, button->sizeHint().width());
        widest = std::max({widest, int(std::ceil(normal * compactShare)), isCompact(button) ? button->sizeHint().width() : 0});
    }
    return {widest, m_layout->minimumSize().height()};
}

void ButtonRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool ButtonRow::event(QEvent* event)
{
    // A button shown, hidden or given another text asks the row to lay out
    // again: it may need another arrangement.
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

void ButtonRow::arrange()
{
    int sideBySide = 0;
    int shown = 0;
    for (const QAbstractButton* button : m_buttons) {
        if (!button)
            continue;
        if (!isCompact(button))
            m_normalWidths.insert(button, button->sizeHint().width());
        if (button->isHidden())
            continue;
        sideBySide += m_normalWidths.value(button);
        ++shown;
    }
    sideBySide += std::max(0, shown - 1) * m_layout->spacing();

    const bool stacked = width() < sideBySide;
    if (stacked != m_stacked) {
        m_stacked = stacked;
        // In a right-to-left widget LeftToRight already starts at the right.
        m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        updateGeometry(); // stacked, the row is taller
    }
    for (QAbstractButton* button : std::as_const(m_buttons)) {
        if (!button)
            continue;
        const bool compact = stacked && m_normalWidths.value(button) > width();
        if (compact != isCompact(button))
            setCompact(button, compact);
    }
}

} // namespace norvelle
