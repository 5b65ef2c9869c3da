/*
 * Builds the common frame of a report tab and a few shared helpers. The frame is a Panes holding a
 * scrolling column of cards and a second part. Other helpers read the report queries, the currency
 * book and the staff names from the provider graph at each call. Free functions build date fields,
 * a date range row and the text of a failed load. A subclass appends cards through
 * addToFirstPanel, then sets its second panel once.
 */
#include "screens/reports/report_tab.h"

#include "providers/app_providers.h"
#include "screens/reports/watched_list.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/date_field.h"
#include "ui/form_row.h"
#include "ui/panes.h"
#include "ui/state_view.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QException>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace norvelle {

ReportTab::ReportTab(AppContext& context, QWidget* measured, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_panels(new Panes(kSideBySideFrom)),
      m_first(new QWidget)
{
    // The column belongs to m_first, and addToFirstPanel reaches it through m_first->layout(), so
    // this must stay that widget's only layout.
    auto* column = new QVBoxLayout(m_first);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);
    // The first part takes weight 2 against the weight 3 that setSecondPanel gives the second
    // part.
    m_panels->addScrollingPart(m_first, 2);
    // Panes chooses between side by side and stacked from the width of the widget given here,
    // which ReportsPanel passes as the page frame, not from this tab's own width.
    m_panels->measure(measured);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panels);
}

void ReportTab::addToFirstPanel(QWidget* widget)
{
    m_first->layout()->addWidget(widget);
}

void ReportTab::setSecondPanel(QWidget* widget)
{
    m_panels->addPart(widget, 3);
}

Card* ReportTab::listCard(const QString& title, QAbstractItemView* list, StateView* state)
{
    // Strong focus with Tab navigation turned off lets Tab enter and leave the list as one stop,
    // while the arrows move between rows.
    list->setFocusPolicy(Qt::StrongFocus);
    list->setTabKeyNavigation(false);
    list->setAccessibleName(title);
    auto* card = new Card(title);
    // Only the state view goes into the card; the list reaches it as the state view's content,
    // since the tabs build it as StateView(m_table, ...).
    card->addWidget(state);
    return card;
}

std::shared_ptr<ReportService> ReportTab::reports() const
{
    // Read on each call, so a rebuilt provider gives the new service; a load keeps the pointer it
    // got for its whole run.
    return m_context.providers.reportService.read();
}

CurrencyBook ReportTab::book() const
{
    // Built from the preferences on each call, so a changed currency setting shows at the next
    // render.
    return CurrencyBook::fromPrefs(*m_context.providers.platform().preferences);
}

std::optional<QHash<QString, QString>> ReportTab::staffNames() const
{
    const auto staff = snapshotOf(m_context.providers.employees.read());
    // Loading and Error both give nullopt; callers then clear the table rather than show "-" for
    // every name.
    if (staff.state != ListSnapshot<LocalEmployee>::State::Ready)
        return std::nullopt;
    QHash<QString, QString> names;
    for (const LocalEmployee& member : staff.rows)
        names.insert(member.id, member.fullName);
    return names;
}

DateField* makeDateField(const QDate& day)
{
    auto* field = new DateField(day);
    field->setDateRange(QDate(2020, 1, 1), QDate::currentDate());
    return field;
}

QWidget* dateRangeRow(DateField* start, DateField* end)
{
    start->setAccessibleName(QStringLiteral("من تاريخ"));
    end->setAccessibleName(QStringLiteral("إلى تاريخ"));
    keepInOrder(start, end);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dateFormRow(QString(), start), 1, Qt::AlignTop);
    // Level with the fields, whatever a refusal adds under one of them.
    auto* to = new QLabel(QStringLiteral("إلى"));
    to->setFixedHeight(start->sizeHint().height());
    layout->addWidget(to, 0, Qt::AlignTop);
    layout->addWidget(dateFormRow(QString(), end), 1, Qt::AlignTop);
    return row;
}

QString failureText(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how an exception_ptr is inspected: a std::exception gives its what() text
        // read as UTF-8, and anything else gives the fixed unknown-error text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("خطأ غير معروف");
    }
}

} // namespace norvelle
