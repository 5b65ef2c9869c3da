#pragma once

#include "models/shift_report.h"
#include "ui/app_dialog.h"

#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace norvelle {

struct AppContext;
class Form;
class LabeledField;
class NumberField;
class ProgressButton;
class StateView;

// Where a cashier ends the shift: the shift's totals, the cash counted in the
// drawer (the expected amount to start with), printing the report and the
// close itself. It finishes accepted once the shift is closed and rejected
// on "إلغاء"; a tap outside does not close it.
class ShiftCloseDialog : public AppDialog {
    Q_OBJECT
public:
    ShiftCloseDialog(AppContext& context, QString shiftId, QWidget* parent);

    // Validates the counted cash and closes the shift with it.
    void confirmClose();
    // Prints the loaded report of the open shift for the signed-in user.
    void printReport();

    bool isLoading() const { return m_loading; }
    bool isClosing() const { return m_closing; }
    const std::optional<ShiftReport>& report() const { return m_report; }
    StateView* stateView() const { return m_state; }
    // The value shown beside a label of the figures ("مبيعات نقدية:" …).
    QString figure(const QString& label) const;
    LabeledField* countedRow() const { return m_countedRow; }
    NumberField* countedField() const { return m_counted; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* printButton() const { return m_print; }
    ProgressButton* confirmButton() const { return m_confirm; }

private:
    QWidget* buildForm();
    QLabel* addFigure(const QString& label, const char* tone = nullptr, bool total = false);
    void showReport(const ShiftReport& report);
    void updateButtons();
    QCoro::Task<void> loadReport();
    QCoro::Task<void> closeShift(double countedCash);
    QCoro::Task<void> print(ShiftReport report);

    AppContext& m_context;
    QString m_shiftId;
    std::optional<ShiftReport> m_report;
    bool m_loading = true;
    bool m_closing = false;
    bool m_printing = false;

    StateView* m_state;
    QGridLayout* m_figures = nullptr;
    std::vector<std::pair<QString, QLabel*>> m_values;
    std::vector<QLabel*> m_captions; // beside m_values, one for one
    LabeledField* m_countedRow = nullptr;
    NumberField* m_counted = nullptr;
    Form* m_form;
    QPushButton* m_cancel;
    QPushButton* m_print;
    ProgressButton* m_confirm;
};

} // namespace norvelle
