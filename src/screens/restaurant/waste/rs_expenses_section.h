#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class NumberField;
class RsOneAtATime;
class StateView;

// Operating expenses (rent, salaries and the like): a form that records
// one, and the log of the latest, posted and voided alike, newest first; a
// posted one is voided from its row.
class RsExpensesSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVoidColumn = 5;

    explicit RsExpensesSection(AppContext& context, QWidget* parent = nullptr);

    QComboBox* categoryBox() const { return m_category; }
    NumberField* amountField() const { return m_amount; }
    QLineEdit* descriptionField() const { return m_description; }
    QPushButton* recordButton() const { return m_record; }
    StateView* logState() const { return m_logState; }
    // The table of the log as shown now (or the text that says it is empty).
    QWidget* logTable() const { return m_logTable; }

private:
    void showLog();
    QToolButton* makeVoidButton(const QString& expenseId);
    QCoro::Task<void> record();
    QCoro::Task<void> voidExpense(QString expenseId);

    AppContext& m_context;
    LiveTableModel<LocalRsExpense>* m_rows;
    QComboBox* m_category;
    NumberField* m_amount;
    QLineEdit* m_description;
    QPushButton* m_record;
    QWidget* m_log;
    QVBoxLayout* m_logLayout;
    StateView* m_logState;
    QWidget* m_logTable = nullptr;
    RsOneAtATime* m_operations;
};

} // namespace norvelle
