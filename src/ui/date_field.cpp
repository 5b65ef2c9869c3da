#include "ui/date_field.h"

#include "ui/app_colors.h"
#include "ui/form_row.h"
#include "ui/painted_icon.h"
#include "ui/snack_bar_host.h"
#include "util/bidi_text.h"
#include "util/typed_date.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include <utility>

namespace norvelle {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Beside the text: the room the toolkit keeps at either end of a field's
// text, and the cursor after it.
constexpr int kTextEnds = 2 * 2 + 1;

QString dayText(const QDate& day)
{
    return day.toString(kDateFormat);
}

QString defaultRangeText(const QDate& first, const QDate& last)
{
    return QStringLiteral("التاريخ خارج المدى المسموح: من %1 إلى %2")
        .arg(isolateLeftToRight(dayText(first)), isolateLeftToRight(dayText(last)));
}

} // namespace

DateField::DateField(const QDate& day, QWidget* parent)
    : QLineEdit(parent),
      m_date(day),
      m_rangeText(defaultRangeText),
      m_open(addAction(paintedIcon(IconGlyph::Calendar, QColor::fromRgba(AppColors::primary)), TrailingPosition))
{
    // A date reads left to right: in a right-to-left field the dash typed
    // after the year would show before it.
    setLayoutDirection(Qt::LeftToRight);
    setText(dayText(day));
    m_open->setText(QStringLiteral("اختيار التاريخ من التقويم"));
    m_open->setToolTip(m_open->text());
    connect(m_open, &QAction::triggered, this, &DateField::openCalendar);
    connect(this, &QLineEdit::editingFinished, this, &DateField::commit);
    // A refusal on show follows the corrections, and goes once they read.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_refusal)
            setRefusal(read(text).second);
    });
}

void DateField::setDate(const QDate& day)
{
    if (!day.isValid())
        return;
    const QDate inside = bounded(day);
    setText(dayText(inside));
    setRefusal(std::nullopt);
    accept(inside);
}

void DateField::setDateRange(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last.isValid() && first.isValid() && last < first ? first : last;
    // A field without a day keeps none: the bounds say where a day may be, not that there is one.
    if (const QDate inside = bounded(m_date); m_date.isValid() && inside != m_date) {
        // The day shown follows the bounds; a text being typed stays as it
        // is, to be read against them when its typing ends.
        if (text() == dayText(m_date))
            setDate(inside);
        else
            accept(inside);
    }
    // A refused day left standing is read again against the new bounds:
    // one they now take is the field's day (its typing ended when the
    // focus left), while it is still being typed only its refusal follows.
    if (m_refusal) {
        if (hasFocus())
            setRefusal(read(text()).second);
        else
            commit();
    }
}

void DateField::setMinimumDate(const QDate& first)
{
    setDateRange(first, m_last);
}

void DateField::setRangeText(RangeText text)
{
    m_rangeText = text ? std::move(text) : RangeText(defaultRangeText);
}

QDate DateField::bounded(const QDate& day) const
{
    if (m_first.isValid() && day < m_first)
        return m_first;
    if (m_last.isValid() && day > m_last)
        return m_last;
    return day;
}

std::pair<std::optional<QDate>, QString> DateField::read(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("أدخل التاريخ")};
    const TypedDate typed = readTypedDate(text);
    switch (typed.verdict) {
    case TypedDate::Verdict::Unreadable:
        return {std::nullopt,
                QStringLiteral("تاريخ غير مقروء: اكتبه بالشكل %1").arg(isolateLeftToRight(QStringLiteral("2026-03-10")))};
    case TypedDate::Verdict::NoSuchDay:
        return {std::nullopt, QStringLiteral("لا يوجد هذا اليوم في التقويم")};
    case TypedDate::Verdict::Day:
        break;
    }
    if ((m_first.isValid() && typed.day < m_first) || (m_last.isValid() && typed.day > m_last))
        return {std::nullopt, m_rangeText(m_first, m_last)};
    return {typed.day, QString()};
}

bool DateField::commit()
{
    const auto [day, refusal] = read(text());
    if (!day) {
        setRefusal(refusal);
        return false;
    }
    setRefusal(std::nullopt);
    if (text() != dayText(*day))
        setText(dayText(*day));
    accept(*day);
    return true;
}

void DateField::accept(const QDate& day)
{
    if (day == m_date)
        return;
    m_date = day;
    Q_EMIT dateChanged(day);
}

void DateField::setRefusal(const std::optional<QString>& refusal)
{
    const std::optional<QString> shown = refusal && !refusal->isEmpty() ? refusal : std::nullopt;
    if (shown == m_refusal)
        return;
    m_refusal = shown;
    Q_EMIT refusalChanged(m_refusal);
}

QToolButton* DateField::calendarButton() const
{
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->defaultAction() == m_open)
            return button;
    return nullptr;
}

QCalendarWidget* DateField::calendar() const
{
    return m_calendar && m_calendar->isVisible() ? m_calendar : nullptr;
}

void DateField::openCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        const auto pick = [this](const QDate& day) {
            m_calendar->hide();
            setDate(day);
            setFocus(Qt::PopupFocusReason);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, pick);
        connect(m_calendar, &QCalendarWidget::activated, this, pick);
    }
    m_calendar->setDateRange(m_first.isValid() ? m_first : QDate(100, 1, 1),
                             m_last.isValid() ? m_last : QDate(9999, 12, 31));
    // A day typed but not yet taken opens the calendar on it.
    m_calendar->setSelectedDate(read(text()).first.value_or(m_date));
    m_calendar->adjustSize();

    // Under the field, its end at the field's end; above it when the screen
    // has no room below.
    const QSize size = m_calendar->sizeHint();
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    QPoint place = mapToGlobal(QPoint(width() - size.width(), height()));
    if (room.isValid()) {
        if (place.y() + size.height() > room.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        place.setX(qBound(room.left(), place.x(), room.right() - size.width()));
        place.setY(qMax(room.top(), place.y()));
    }
    m_calendar->move(place);
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        openCalendar();
        return;
    }
    // A refused day stops Enter here: it presses no button of the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !commitOrSay())
        return;
    QLineEdit::keyPressEvent(event);
}

bool DateField::focusNextPrevChild(bool next)
{
    // Read when the focus had gone, a refusal would stand where no one is.
    // Tab onwards stops at a refused day, as Enter does; Shift+Tab goes
    // back all the same, with the refusal said and left on the field: what
    // mends it may stand before it (the start of a period, for its end).
    if (!commitOrSay() && next)
        return true;
    return QLineEdit::focusNextPrevChild(next);
}

bool DateField::commitOrSay()
{
    if (commit())
        return true;
    // Under the field alone, the refusal is unheard: nothing there tells a
    // screen reader it came (the toolkit's bridge sends a new description
    // without its text).
    if (SnackBarHost* bar = SnackBarHost::near(this))
        bar->showMessage(m_refusal.value_or(QString()), SnackBarHost::Kind::Error);
    return false;
}

void DateField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
}

void DateField::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    // The click that brought the focus takes the whole day, unless it
    // dragged over a part of it.
    if (std::exchange(m_selectOnRelease, false) && !hasSelectedText())
        selectAll();
}

QSize DateField::minimumSizeHint() const
{
    // The toolkit allows one character of text; a day in this field's form
    // takes eight digits and two dashes, at the widest digit.
    const QSize least = QLineEdit::minimumSizeHint();
    const QFontMetrics metrics = fontMetrics();
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = qMax(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    const int day = 8 * digit + 2 * metrics.horizontalAdvance(QLatin1Char('-'));
    return {qMax(least.width(), least.width() - metrics.maxWidth() + day + kTextEnds), least.height()};
}

QSize DateField::sizeHint() const
{
    return QLineEdit::sizeHint().expandedTo(minimumSizeHint());
}

void keepInOrder(DateField* start, DateField* end)
{
    end->setMinimumDate(start->date());
    QObject::connect(start, &DateField::dateChanged, end, &DateField::setMinimumDate);
}

FormRow* dateFormRow(const QString& label, DateField* field)
{
    auto* row = new FormRow(label, field);
    row->setError(field->refusal());
    QObject::connect(field, &DateField::refusalChanged, row, &FormRow::setError);
    return row;
}

} // namespace norvelle
