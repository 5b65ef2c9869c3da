#pragma once

#include <QDate>
#include <QLineEdit>

#include <functional>
#include <optional>

class QCalendarWidget;
class QToolButton;

namespace norvelle {

class FormRow;

// A day that is typed or picked from a calendar (the calendar button at
// the field's end, or Alt+Down), between two bounds. Clicked or tabbed into,
// the field's whole text is selected, so that typing replaces the day. The
// text is read whole when the typing ends (Enter, or the focus leaves): as
// year-month-day or day-month-year with "-", "/" or ".", in ASCII or
// Arabic-Indic digits. A day read and within the bounds becomes the field's
// day, shown as "yyyy-MM-dd"; any other text stays as typed and is refused
// in words, and the field keeps its last day: it never takes another day
// than the one typed. Enter and Tab read the text where it is typed: a
// refused day keeps the focus and says why in the window's message too,
// which a screen reader speaks as it shows. Shift+Tab says it too but goes
// back all the same (what mends the day may stand before it), and the
// refusal stays on the field until a day that passes is typed there, or
// its bounds change so that the day typed passes.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    // The words of a refusal for a day outside the bounds.
    using RangeText = std::function<QString(const QDate& first, const QDate& last)>;

    explicit DateField(const QDate& day = QDate::currentDate(), QWidget* parent = nullptr);

    // The last day accepted.
    QDate date() const { return m_date; }
    // Shows the day, brought inside the bounds, and takes a refusal away.
    void setDate(const QDate& day);
    // The bounds, both included; the day is brought inside them.
    void setDateRange(const QDate& first, const QDate& last);
    void setMinimumDate(const QDate& first);
    QDate minimumDate() const { return m_first; }
    QDate maximumDate() const { return m_last; }
    void setRangeText(RangeText text);

    // Reads the text as it stands: true when it names the field's day,
    // which it then shows in its own form; otherwise shows the refusal.
    bool commit();
    // Why the text typed is refused; none while it is not.
    const std::optional<QString>& refusal() const { return m_refusal; }

    QToolButton* calendarButton() const;
    // The calendar while it is open, else null.
    QCalendarWidget* calendar() const;
    void openCalendar();

    // Never narrower than its day: cut at its first digit, "2026-12-09"
    // would read as another day, "026-12-09".
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Another day was accepted: typed, picked or set.
    void dateChanged(const QDate& day);
    // A refusal was shown, changed or taken away.
    void refusalChanged(const std::optional<QString>& refusal);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The day brought inside the bounds.
    QDate bounded(const QDate& day) const;
    // The day the text names, or why it is refused.
    std::pair<std::optional<QDate>, QString> read(const QString& text) const;
    void accept(const QDate& day);
    void setRefusal(const std::optional<QString>& refusal);
    // commit(), saying a refusal in the window's message as well.
    bool commitOrSay();

    QDate m_date;
    QDate m_first;
    QDate m_last;
    RangeText m_rangeText;
    std::optional<QString> m_refusal;
    QAction* m_open;
    QCalendarWidget* m_calendar = nullptr;
    bool m_selectOnRelease = false;
};

// The two ends of a range of days: the last may not come before the first.
// The end's earliest day follows the start's day, so that a last day typed
// before the first is refused under its field with the days it may take,
// and a first day moved past the last brings the last day with it.
void keepInOrder(DateField* start, DateField* end);

// The field under its label, with its refusals shown under it; the label
// names the field to a screen reader. An empty label shows none: give the
// field an accessible name then.
FormRow* dateFormRow(const QString& label, DateField* field);

} // namespace norvelle
