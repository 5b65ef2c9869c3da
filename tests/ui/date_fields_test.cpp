#include "support/async.h"
#include "support/open_dialog.h"
#include "support/qstring_printer.h"
#include "ui/date_dialog.h"
#include "ui/date_field.h"
#include "ui/date_range_dialog.h"
#include "ui/form_row.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvelle;
using ::testing::PrintToString;
using norvelle::testing::waitUntil;

namespace {

// Keeps what an asking task gave once it ends.
template <typename T>
struct Answer {
    std::optional<T> value;
    bool done = false;
    QCoro::Task<void> runner;

    explicit Answer(QCoro::Task<std::optional<T>>&& task) : runner(run(std::move(task))) {}

    QCoro::Task<void> run(QCoro::Task<std::optional<T>> task)
    {
        value = co_await std::move(task);
        done = true;
    }
};

// Clicks into the field (then selects its whole text, when asked), types
// the text and presses Enter, as a hurried hand does; each character is
// sent as it comes, Arabic-Indic digits included.
template <typename Field>
void typeAndEnter(Field* field, const QString& text, bool selectAll = false)
{
    // The dialog has the keyboard, as it has once it opens before a person.
    field->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, field->height() / 2));
    if (selectAll)
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(field, Qt::Key_Return);
}

template <typename Field>
QString refusalUnder(Field* field)
{
    auto* row = qobject_cast<FormRow*>(field->parentWidget());
    return row ? row->errorText() : u"(no row)"_qs;
}

QString ltr(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

// A day is read as it is typed, in the forms people use, or refused under
// the field with the dialog left open: never taken as another day.
TEST(DateFields, TypedDaysAreReadAsTypedOrRefused)
{
    QWidget page;
    page.resize(800, 600);
    page.show();
    const DateOptions options{.day = QDate(2026, 3, 1), .first = QDate(2020, 1, 1), .last = QDate(2026, 12, 31)};
    const QString unreadable = u"تاريخ غير مقروء: اكتبه بالشكل "_qs + ltr(u"2026-03-10"_qs);
    const QString outside = u"التاريخ خارج المدى المسموح: من "_qs + ltr(u"2020-01-01"_qs) + u" إلى "_qs +
                            ltr(u"2026-12-31"_qs);
    const struct {
        QString typed;
        QDate day; // none: refused
        QString refusal;
    } cases[] = {
        {u"2026-03-10"_qs, QDate(2026, 3, 10), {}},
        {u"2026/03/10"_qs, QDate(2026, 3, 10), {}},
        {u"2026.03.10"_qs, QDate(2026, 3, 10), {}},
        {u"2026-3-9"_qs, QDate(2026, 3, 9), {}},
        {u"10/03/2026"_qs, QDate(2026, 3, 10), {}},
        {u"10-03-2026"_qs, QDate(2026, 3, 10), {}},
        {u"٢٠٢٦-٠٣-١٠"_qs, QDate(2026, 3, 10), {}},
        {u"١٠/٠٣/٢٠٢٦"_qs, QDate(2026, 3, 10), {}},
        {u"2020-01-01"_qs, QDate(2020, 1, 1), {}},
        {u"2026-02-30"_qs, {}, u"لا يوجد هذا اليوم في التقويم"_qs},
        {u"10-03-26"_qs, {}, unreadable},
        {u"20260310"_qs, {}, unreadable},
        {u"2026-03"_qs, {}, unreadable},
        {u"2019-12-31"_qs, {}, outside},
        {u"2027-01-01"_qs, {}, outside},
        {u""_qs, {}, u"أدخل التاريخ"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Answer<QDate> asked(DateDialog::ask(&page, options));
        auto* dialog = norvelle::testing::openDialog<DateDialog>();
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->dayField();
        typeAndEnter(field, c.typed);
        if (c.day.isValid()) {
            ASSERT_TRUE(waitUntil([&] { return asked.done; }));
            EXPECT_EQ(asked.value, c.day);
            continue;
        }
        QTest::qWait(20);
        ASSERT_FALSE(asked.done) << "a refused day is not confirmed, " << PrintToString(asked.value);
        EXPECT_EQ(refusalUnder(field), c.refusal);
        EXPECT_EQ(field->date(), options.day) << "the field keeps its day";
        dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return asked.done; }));
        EXPECT_EQ(asked.value, std::nullopt);
    }
}

// A last day typed before the first is refused under its field, with the
// days it may take; once it reads, the range is confirmed as typed.
TEST(DateFields, ALastDayBeforeTheFirstIsRefusedNotMoved)
{
    QWidget page;
    page.resize(800, 600);
    page.show();
    const DateRangeOptions options{
        .start = QDate(2026, 3, 1), .end = QDate(2026, 3, 5), .first = QDate(2020, 1, 1), .last = QDate(2026, 12, 31)};
    Answer<DateRangeDialog::Range> asked(DateRangeDialog::ask(&page, options));
    auto* dialog = norvelle::testing::openDialog<DateRangeDialog>();
    ASSERT_NE(dialog, nullptr);

    typeAndEnter(dialog->endField(), u"2026/02/20"_qs);
    QTest::qWait(20);
    ASSERT_FALSE(asked.done) << PrintToString(asked.value);
    EXPECT_EQ(refusalUnder(dialog->endField()), u"التاريخ خارج المدى المسموح: من "_qs + ltr(u"2026-03-01"_qs) +
                                                     u" إلى "_qs + ltr(u"2026-12-31"_qs));
    typeAndEnter(dialog->endField(), u"20.03.2026"_qs, true);
    ASSERT_TRUE(waitUntil([&] { return asked.done; }));
    EXPECT_EQ(asked.value, std::make_pair(QDate(2026, 3, 1), QDate(2026, 3, 20)));
}

// A last day refused keeps Tab but not Shift+Tab, which goes back to the
// first day, the one field that can mend it; the refusal stays under the
// last day until a first day that takes it is typed, and then the last day
// is the one typed.
TEST(DateFields, ShiftTabGoesBackToTheDayThatMendsARefusal)
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    auto* start = new DateField(QDate(2026, 3, 1));
    auto* end = new DateField(QDate(2026, 3, 5));
    for (DateField* field : {start, end})
        field->setDateRange(QDate(2020, 1, 1), QDate(2026, 12, 31));
    keepInOrder(start, end);
    row->addWidget(dateFormRow(u"من"_qs, start));
    row->addWidget(dateFormRow(u"إلى"_qs, end));
    page.resize(800, 200);
    page.show();

    typeAndEnter(end, u"2026/02/20"_qs);
    const QString refused = u"التاريخ خارج المدى المسموح: من "_qs + ltr(u"2026-03-01"_qs) + u" إلى "_qs +
                            ltr(u"2026-12-31"_qs);
    ASSERT_EQ(refusalUnder(end), refused);
    QTest::keyClick(end, Qt::Key_Tab);
    EXPECT_TRUE(end->hasFocus()) << "Tab left the refused day";
    QTest::keyClick(end, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(start->hasFocus()) << "Shift+Tab kept the focus on the refused day";
    EXPECT_EQ(refusalUnder(end), refused);
    EXPECT_EQ(end->accessibleDescription(), refused);
    EXPECT_EQ(end->text(), u"2026/02/20"_qs);

    typeAndEnter(start, u"2026-02-10"_qs, true);
    EXPECT_EQ(start->date(), QDate(2026, 2, 10));
    EXPECT_EQ(refusalUnder(end), QString());
    EXPECT_EQ(end->accessibleDescription(), QString());
    EXPECT_EQ(end->date(), QDate(2026, 2, 20)) << "the last day typed is not the field's day";
    EXPECT_EQ(end->text(), u"2026-02-20"_qs);
}

// The calendar opens on the field's day within its bounds, from the
// button at the field's end or from the keyboard; a day picked there is
// the field's day, and closing it changes nothing.
TEST(DateFields, TheCalendarPicksWithinTheBounds)
{
    QWidget page;
    page.resize(800, 600);
    auto* field = new DateField(QDate(2026, 3, 1), &page);
    field->setDateRange(QDate(2020, 1, 1), QDate(2026, 12, 31));
    page.show();
    QList<QDate> changes;
    QObject::connect(field, &DateField::dateChanged, &page, [&changes](const QDate& day) { changes << day; });

    QToolButton* button = field->calendarButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction()->text(), u"اختيار التاريخ من التقويم"_qs) << "what a reader calls it";
    button->click();
    QCalendarWidget* calendar = field->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 1));
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 12, 31));
    Q_EMIT calendar->clicked(QDate(2026, 3, 20));
    EXPECT_EQ(field->calendar(), nullptr);
    EXPECT_EQ(field->date(), QDate(2026, 3, 20));
    EXPECT_EQ(field->text(), u"2026-03-20"_qs);

    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    calendar = field->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 20));
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_EQ(field->calendar(), nullptr);
    EXPECT_EQ(changes, (QList<QDate>{QDate(2026, 3, 20)}));
}

// However narrow the row it stands in, a date field shows its whole day: a
// field cut at its first digit would read "026-12-09", another day. The
// day shows whole when moving the cursor from its start to its end does not
// scroll the text.
TEST(DateFields, AFieldIsNeverNarrowerThanItsDay)
{
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    DateField* fields[] = {new DateField(QDate(2026, 12, 9)), new DateField(QDate(2026, 12, 16))};
    row->addWidget(dateFormRow(u"من"_qs, fields[0]), 1);
    row->addWidget(new QLabel(u"إلى"_qs));
    row->addWidget(dateFormRow(u"إلى"_qs, fields[1]), 1);
    page.resize(120, 200);
    page.show();
    QTest::qWait(1);
    for (DateField* field : fields) {
        SCOPED_TRACE(field->text().toStdString());
        const auto cursorAt = [field](int position) {
            field->setCursorPosition(position);
            field->grab(); // painting places the text where the cursor shows
            return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        const int start = cursorAt(0);
        const int end = cursorAt(int(field->text().size()));
        EXPECT_EQ(end - start, field->fontMetrics().horizontalAdvance(field->text())) << "the day scrolls in its field";
        EXPECT_EQ(cursorAt(0), start);
    }
}
