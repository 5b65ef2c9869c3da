#pragma once

#include <QDateTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace norvelle {

struct AppContext;
class RsBookingWait;
class RsCountSheetModel;
class RsCountSheetView;
class RsWarehouseDropdown;

// The stock count: a warehouse and a day are chosen, the sheet of every
// active material with the quantity the ledger expects there at the end of
// that day is loaded, the quantities found are typed, and the count is
// approved, which posts a correction for every material that differs.
// Materials left empty are not counted.
//
// A sheet belongs to the warehouse and day it was loaded for: choosing
// another warehouse or day takes it away with what was typed, and a sheet
// that arrives after the choice changed is dropped. Approval posts to the
// sheet's own warehouse and day.
class RsCountTab : public QWidget {
    Q_OBJECT
public:
    explicit RsCountTab(AppContext& context, QWidget* parent = nullptr);

    RsWarehouseDropdown* warehouseChooser() const { return m_warehouse; }
    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* loadButton() const { return m_load; }
    QPushButton* approveButton() const { return m_approve; }
    QProgressBar* progressBar() const { return m_progress; }
    // What is left to book while a load or an approval waits, and leaving it.
    QLabel* bookingLeftLabel() const { return m_bookingLeft; }
    QPushButton* leaveWaitButton() const { return m_leaveWait; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* noteLabel() const { return m_note; }
    RsCountSheetModel* sheet() const { return m_sheet; }
    RsCountSheetView* sheetView() const { return m_sheetView; }
    QDateTime chosenDate() const { return m_date; }

private:
    void chooseWarehouse(const std::optional<QString>& warehouseId);
    void showDate();
    QCoro::Task<void> pickDate();
    QCoro::Task<void> load();
    QCoro::Task<void> approve();
    // Runs a load or an approval unless one runs already.
    void start(QCoro::Task<void> (RsCountTab::*operation)());
    void clearSheet();
    void setBusy(bool busy);
    void setLoading(bool loading);
    void showState();
    // A wait for the booking, shown while the operation that holds it runs.
    std::shared_ptr<RsBookingWait> startWait();
    void endWait();

    AppContext& m_context;
    RsWarehouseDropdown* m_warehouse;
    QPushButton* m_dateButton;
    QPushButton* m_load;
    QPushButton* m_approve;
    QProgressBar* m_progress;
    QWidget* m_waitRow;
    QLabel* m_bookingLeft;
    QPushButton* m_leaveWait;
    std::shared_ptr<RsBookingWait> m_wait;
    QLabel* m_empty;
    RsCountSheetModel* m_sheet;
    RsCountSheetView* m_sheetView;
    QLabel* m_note;

    std::optional<QString> m_chosenWarehouse;
    QDateTime m_date;
    // What the sheet shown was loaded for.
    QString m_sheetWarehouse;
    QDateTime m_sheetDate;
    // Counts the changes of choice: a sheet asked for before the last one
    // arrives for a choice that is gone.
    quint64 m_choiceTurn = 0;
    bool m_busy = false;
    bool m_loading = false;
};

} // namespace norvelle
