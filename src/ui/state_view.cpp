/*
 * A stack of four pages (a busy ring, an error label, an empty label and the caller's content)
 * that stands in for data. Each show method goes through enter, which records the state and brings
 * up the matching page. A failure text set by setFailureText replaces the prefixed error and
 * restyles the error label as muted.
 */
#include "ui/state_view.h"

#include "ui/app_theme.h"
#include "ui/busy_indicator.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace norvelle {

namespace {

QLabel* messageLabel(const char* role)
{
    QLabel* label = wrappedLabel({}, role);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

StateView::StateView(QWidget* content, const QString& emptyText, QWidget* parent)
    : QStackedWidget(parent), m_loading(new QWidget), m_error(messageLabel(ThemeRole::errorText)),
      m_empty(messageLabel(ThemeRole::mutedText)), m_content(content)
{
    auto* ring = new QVBoxLayout(m_loading);
    ring->addWidget(new BusyIndicator(ThemeSize::busyRing), 0, Qt::AlignCenter);
    m_empty->setText(emptyText);
    // This order must match State, because enter picks the page by int(state): State::Empty, for
    // example, is 2 and selects m_empty.
    for (QWidget* page : {m_loading, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_empty), m_content})
        addWidget(page);
    enter(State::Loading);
}

void StateView::showLoading()
{
    enter(State::Loading);
}

void StateView::showError(const QString& error)
{
    // With no failure text, an error "timeout" shows the prefix followed by "timeout"; with one
    // set, the error argument is dropped.
    m_error->setText(m_failureText.isEmpty() ? QStringLiteral("خطأ: ") + error : m_failureText);
    enter(State::Error);
}

void StateView::showEmpty()
{
    enter(State::Empty);
}

void StateView::showContent()
{
    enter(State::Content);
}

QString StateView::message() const
{
    switch (m_state) {
    case State::Error:
        return m_error->text();
    case State::Empty:
        return m_empty->text();
    // Loading and Content say nothing.
    default:
        return {};
    }
}

void StateView::setEmptyText(const QString& text)
{
    m_empty->setText(text);
}

void StateView::setFailureText(const QString& text)
{
    m_failureText = text;
    // An empty text brings back the red error role; the unpolish and polish calls make the style
    // apply the changed property.
    m_error->setProperty(ThemeProperty::role, text.isEmpty() ? ThemeRole::errorText : ThemeRole::mutedText);
    m_error->style()->unpolish(m_error);
    m_error->style()->polish(m_error);
    // Clearing the text while the view is in Error leaves the old fixed text on screen until the
    // next showError.
    if (m_state == State::Error && !text.isEmpty())
        m_error->setText(text);
}

void StateView::enter(State state)
{
    m_state = state;
    QWidget* pages[] = {m_loading, m_error, m_empty, m_content};
    setCurrentWidget(pages[int(state)]);
}

} // namespace norvelle
