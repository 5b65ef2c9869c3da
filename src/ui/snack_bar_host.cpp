#include "ui/snack_bar_host.h"

#include "ui/app_theme.h"
#include "ui/wrap_anywhere_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace norvelle {

SnackBarHost::SnackBarHost(QWidget* parent)
    : QWidget(parent), m_label(new WrapAnywhereLabel({}, this)), m_timer(new QTimer(this))
{
    // A path or a number in the message breaks where it must rather than
    // running past the bar's edge.
    m_label->setAlignment(Qt::AlignCenter);
    // The theme paints the bar in the colour of its kind.
    setAttribute(Qt::WA_StyledBackground);
    setProperty(ThemeProperty::role, ThemeRole::snackBar);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    parent->installEventFilter(this);
    hide();
}

void SnackBarHost::showMessage(const QString& text, Kind kind, int durationMs)
{
    m_kind = kind;
    setProperty(ThemeProperty::kind, kind == Kind::Success ? "success" : kind == Kind::Error ? "error" : "warning");
    style()->unpolish(this);
    style()->polish(this);
    m_label->setText(text);
    place();
    show();
    raise();
    m_timer->start(durationMs);
}

QString SnackBarHost::currentText() const
{
    return m_timer->isActive() ? m_label->text() : QString();
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place()
{
    QWidget* host = parentWidget();
    const int width = qMin(560, host->width() - 32);
    m_label->setFixedWidth(width - 32);
    adjustSize();
    setGeometry((host->width() - width) / 2, host->height() - height() - 24, width, height());
}

} // namespace norvelle
