/*
 * A button showing the current period that opens a date range dialog. The bar knows the range only
 * through setRange, which the constructor calls for today. pick() runs as a coroutine started by
 * the button. It emits changed with the picked days at midnight, and the caller decides whether to
 * call setRange.
 */
#include "screens/restaurant/common/rs_date_range_bar.h"

#include "platform/clock.h"
#include "screens/restaurant/common/rs_format.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/date_range_dialog.h"
#include "ui/icon_text_button.h"
#include "ui/painted_icon.h"
#include "util/fire_and_forget.h"

#include <QHBoxLayout>
#include <QPointer>

namespace norvelle {

RsDateRangeBar::RsDateRangeBar(std::shared_ptr<const Clock> clock, QWidget* parent)
    : QWidget(parent),
      m_clock(std::move(clock)),
      m_button(new IconTextButton(paintedIcon(IconGlyph::Calendar, QColor::fromRgba(AppColors::text)), {}))
{
    m_button->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addStretch(1);
    // The coroutine is started without being awaited; fireAndForget is given a message for its
    // failure.
    connect(m_button, &QPushButton::clicked, this,
            [this] { fireAndForget(pick(), QStringLiteral("Date range picker error")); });
    // Both ends start at the clock's now: a period of today alone.
    const QDateTime now = m_clock->now();
    setRange(now, now);
}

void RsDateRangeBar::setRange(const QDateTime& start, const QDateTime& end)
{
    m_start = start;
    m_end = end;
    // The dates are taken in local time, so late in the evening the shown day may differ from the
    // UTC day.
    m_button->setText(rsPeriod(start.toLocalTime().date(), end.toLocalTime().date()));
    // Said with what it is: a reader would speak the bare digits.
    m_button->setAccessibleName(QStringLiteral("الفترة من %1 إلى %2").arg(rsDate(start), rsDate(end)));
}

QCoro::Task<void> RsDateRangeBar::pick()
{
    // The bar may be destroyed while the dialog is awaited; the QPointer is then null, and nothing
    // touches the bar afterwards.
    QPointer<RsDateRangeBar> self(this);
    DateRangeOptions options;
    options.start = m_start.toLocalTime().date();
    options.end = m_end.toLocalTime().date();
    options.first = QDate(2020, 1, 1);
    // 86400 seconds is one day, so the last pickable day is tomorrow's local date.
    options.last = m_clock->now().addSecs(86400).toLocalTime().date();
    const std::optional<DateRangeDialog::Range> picked = co_await DateRangeDialog::ask(this, options);
    if (!self || !picked)
        co_return;
    // Both ends are emitted as midnight on their picked day; the end is the start of its day.
    Q_EMIT changed(QDateTime(picked->first, QTime(0, 0)), QDateTime(picked->second, QTime(0, 0)));
}

} // namespace norvelle
