#include "ui/snack_bar_host.h"

#include "ui/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace norvelle {

SnackBarHost::SnackBarHost(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)), m_timer(new QTimer(this))
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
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
    const QColor background = QColor::fromRgba(kind == Kind::Success ? AppColors::success
        : kind == Kind::Error                                           ? AppColors::error
                                                                        : AppColors::warning);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("norvelle--SnackBarHost { background: %1; border-radius: 8px; }"
                                 "QLabel { color: %2; font-size: 14pt; font-weight: 600; }")
                      .arg(background.name(), QColor::fromRgba(AppColors::background).name()));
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
