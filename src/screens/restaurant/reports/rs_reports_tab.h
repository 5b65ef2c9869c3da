#pragma once

#include "screens/restaurant/reports/rs_report.h"
#include "ui/next_turn_call.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;

namespace norvelle {

struct AppContext;
class RsDateRangeBar;
class RsMaterialDropdown;
class RsProductDropdown;
class RsRunArea;
class RsWarehouseDropdown;

// The nine stock reports, read only: the report and its filters at the top,
// the report below as a table with its footer lines. Each filter keeps its
// value while a report that does not take it is shown. Any change of the
// report or a filter, "تحديث" and a rebuilt service run the report afresh;
// an older run's report never covers a newer one.
class RsReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit RsReportsTab(AppContext& context, QWidget* parent = nullptr);

    QComboBox* reportChoice() const { return m_report; }
    RsDateRangeBar* rangeBar() const { return m_range; }
    RsWarehouseDropdown* warehouseChoice() const { return m_warehouse; }
    RsMaterialDropdown* materialChoice() const { return m_material; }
    RsProductDropdown* productChoice() const { return m_product; }
    QPushButton* lowOnlyChip() const { return m_lowOnly; }
    QPushButton* refreshButton() const { return m_refresh; }
    RsRunArea* result() const { return m_result; }
    const RsReportRequest& request() const { return m_request; }
    // Chooses the report as the drop-down does.
    void chooseReport(const QString& key);

private:
    void showFilters();
    void change(const std::function<void(RsReportRequest&)>& edit);
    void rerun();
    QCoro::Task<void> run();
    QWidget* reportView(const RsReport& report) const;

    AppContext& m_context;
    RsReportRequest m_request;
    QComboBox* m_report;
    QWidget* m_reportRow;
    RsDateRangeBar* m_range;
    RsWarehouseDropdown* m_warehouse;
    RsMaterialDropdown* m_material;
    RsProductDropdown* m_product;
    QPushButton* m_lowOnly;
    QPushButton* m_refresh;
    RsRunArea* m_result;
    NextTurnCall m_serviceChanged;
};

} // namespace norvelle
