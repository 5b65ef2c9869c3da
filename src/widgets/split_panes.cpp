/*
 * Lays out two panes. On wider pages they sit side by side with a divider; on narrow ones they are
 * shown one at a time under a bar of two toggles. arrange picks a band from the page width, shows
 * or hides the bar and the divider, and sets the width ratio. showFirst remembers the chosen pane
 * but applies it only while the page is narrow. keepFirstWhole raises the first pane's minimum
 * width to what its content asks. It runs on each resize and whenever the first pane's layout
 * changes, which an event filter watches for.
 */
#include "widgets/split_panes.h"

#include "ui/harmless_controls.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/check_state.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

SplitPanes::Band SplitPanes::bandFor(int width)
{
    // 599 is Narrow, 600 and 999 are Medium, and 1000 is Wide.
    if (width < 600)
        return Band::Narrow;
    return width < 1000 ? Band::Medium : Band::Wide;
}

SplitPanes::SplitPanes(QWidget* first, Toggle firstToggle, QWidget* second, Toggle secondToggle, QWidget* parent)
    : QWidget(parent), m_first(first), m_second(second), m_toggleBar(new QWidget), m_divider(new QFrame),
      m_panes(new QHBoxLayout)
{
    auto* toggles = new QHBoxLayout(m_toggleBar);
    toggles->setContentsMargins(8, 8, 8, 8);
    const auto toggle = [&](const Toggle& shape) {
        auto* button = new QPushButton(paintedIcon(shape.glyph, QColor::fromRgba(AppColors::text)), shape.text);
        button->setProperty(ThemeProperty::role, ThemeRole::choice);
        button->setProperty(ThemeProperty::tone, "primary");
        button->setFocusPolicy(Qt::TabFocus);
        markHarmless(button); // it only shows the other pane
        toggles->addWidget(button, 1);
        return button;
    };
    // The second pane's toggle is made and added first, so it leads the bar.
    m_secondToggle = toggle(secondToggle);
    m_firstToggle = toggle(firstToggle);

    m_divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    m_divider->setFixedWidth(1);
    // Either pane gives way to the width there is, the second first; what
    // does not fit is cut rather than forcing the window wider.
    m_first->setMinimumWidth(1);
    m_second->setMinimumWidth(1);
    m_first->installEventFilter(this);
    m_panes->setContentsMargins(0, 0, 0, 0);
    m_panes->setSpacing(0);
    m_panes->addWidget(m_first, 3);
    m_panes->addWidget(m_divider);
    m_panes->addWidget(m_second, 7);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toggleBar);
    layout->addLayout(m_panes, 1);

    // A toggle is left only by choosing the other one.
    followCheckState(
        m_firstToggle, [this] { return m_showFirst; },
        [this](bool wanted) {
            if (wanted)
                showFirst(true);
        });
    followCheckState(
        m_secondToggle, [this] { return !m_showFirst; },
        [this](bool wanted) {
            if (wanted)
                showFirst(false);
        });
}

void SplitPanes::arrange(int width)
{
    m_band = bandFor(width);
    const bool narrow = m_band == Band::Narrow;
    m_toggleBar->setVisible(narrow);
    m_divider->setVisible(!narrow);
    if (narrow) {
        // Reapplying the remembered choice hides the other pane and checks the matching toggle.
        showFirst(m_showFirst);
        return;
    }
    // Both panes are shown again, since a narrow arrangement may have hidden one of them.
    m_first->show();
    m_second->show();
    const bool wide = m_band == Band::Wide;
    m_panes->setStretchFactor(m_first, wide ? 3 : 2);
    m_panes->setStretchFactor(m_second, wide ? 7 : 3);
    keepFirstWhole();
}

void SplitPanes::keepFirstWhole()
{
    // Alone on a narrow page the pane takes the page as it is.
    int least = 1;
    if (m_band != Band::Narrow)
        least = qBound(1, m_first->minimumSizeHint().width(), width() - m_divider->width() - 1);
    // Set only on a change, so an unchanged width leaves the geometry alone.
    if (m_first->minimumWidth() != least)
        m_first->setMinimumWidth(least);
}

bool SplitPanes::eventFilter(QObject* watched, QEvent* event)
{
    // The first pane's content changed (a line added, a longer figure).
    if (watched == m_first && event->type() == QEvent::LayoutRequest)
        keepFirstWhole();
    return QWidget::eventFilter(watched, event);
}

void SplitPanes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keepFirstWhole();
}

void SplitPanes::showFirst(bool first)
{
    m_showFirst = first;
    // Outside the narrow band the choice is only remembered; arrange applies it once the page
    // turns narrow.
    if (m_band != Band::Narrow)
        return;
    m_first->setVisible(first);
    m_second->setVisible(!first);
    m_firstToggle->setChecked(first);
    m_secondToggle->setChecked(!first);
}

} // namespace norvelle
