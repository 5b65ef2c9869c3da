#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class NumberField;
class RsMaterialDropdown;
class RsOneAtATime;
class RsWarehouseDropdown;
class StateView;

// Operational waste: a form that takes a quantity of a material out of a
// warehouse's stock for a reason (the quantity typed in a unit of the
// material's family), and the log of the latest waste, newest first.
class RsWasteSection : public QWidget {
    Q_OBJECT
public:
    explicit RsWasteSection(AppContext& context, QWidget* parent = nullptr);

    RsMaterialDropdown* materialChooser() const { return m_material; }
    RsWarehouseDropdown* warehouseChooser() const { return m_warehouse; }
    QComboBox* reasonBox() const { return m_reason; }
    NumberField* quantityField() const { return m_quantity; }
    QComboBox* unitBox() const { return m_unit; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* recordButton() const { return m_record; }
    StateView* logState() const { return m_logState; }
    // The table of the log as shown now (or the text that says it is empty).
    QWidget* logTable() const { return m_logTable; }

private:
    // The units the chosen material may be typed in; the unit chosen stays
    // while it is one of them, else the first takes its place.
    void offerUnits();
    void showLog();
    QCoro::Task<void> record();

    AppContext& m_context;
    LiveTableModel<LocalRsMaterial>* m_materials;
    LiveTableModel<LocalRsWasteData>* m_rows;
    RsMaterialDropdown* m_material;
    RsWarehouseDropdown* m_warehouse;
    QComboBox* m_reason;
    NumberField* m_quantity;
    QComboBox* m_unit;
    QLineEdit* m_notes;
    QPushButton* m_record;
    QWidget* m_log;
    QVBoxLayout* m_logLayout;
    StateView* m_logState;
    QWidget* m_logTable = nullptr;
    RsOneAtATime* m_operations;
    QString m_unitCode;
};

} // namespace norvelle
