#pragma once

#include "services/pos/currency_book.h"
#include "services/reports/report_service.h"
#include "ui/responsive.h"

#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractItemView;

namespace norvelle {

struct AppContext;
class Card;
class DateField;
class Panes;
class StateView;

// What every tab of the reports screen stands on: its two panels (choices
// and totals, then the detailed list), side by side from 700 pixels of the
// measured width and stacked below (Panes); the queries; the currency book
// as stored now; and the staff names. Nothing scrolls around the list: a
// list of thousands of sales scrolls within itself, the choices and totals
// in their own area beside it or above it, so neither pushes the other out
// of sight.
class ReportTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = Responsive::panelsSideBySideFrom;

    ReportTab(AppContext& context, QWidget* measured, QWidget* parent = nullptr);

    // The tab became the selected one.
    virtual void selected() {}
    Panes* panels() const { return m_panels; }

protected:
    // The first panel's column of cards, and the second panel.
    void addToFirstPanel(QWidget* widget);
    void setSecondPanel(QWidget* widget);
    // The card of the tab's detailed list, showing it through the state
    // view given. The list is a stop of the keyboard named by the card's
    // title: Tab reaches it and leaves it, the arrows walk its rows and it
    // scrolls to the one reached, however long it is.
    static Card* listCard(const QString& title, QAbstractItemView* list, StateView* state);

    // The queries as the provider graph holds them now; a load keeps its copy
    // across its awaits, so a rebuild meanwhile leaves it whole.
    std::shared_ptr<ReportService> reports() const;
    CurrencyBook book() const;
    // Every staff member's name by id; none while the list loads or failed.
    std::optional<QHash<QString, QString>> staffNames() const;

    AppContext& m_context;

private:
    Panes* m_panels;
    QWidget* m_first;
};

// A date field: the day as "yyyy-MM-dd", typed or picked from a calendar,
// from 1 January 2020 to today.
DateField* makeDateField(const QDate& day);

// The start and end fields with "إلى" between them, each with its refusal
// under it; the last day may not come before the first (keepInOrder).
QWidget* dateRangeRow(DateField* start, DateField* end);

// What an exception in a load says.
QString failureText(const std::exception_ptr& error);

} // namespace norvelle
