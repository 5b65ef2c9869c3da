#pragma once

#include "database/tables.h"
#include "ui/app_dialog.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class DateField;
class NumberField;
class RsOneAtATime;
class RsPurchaseLineRow;
class RsWarehouseDropdown;

// A new purchase invoice: supplier, warehouse, invoice number and date, the
// lines, discount, tax and notes, with the invoice's total kept up to date
// as it is typed; the discount, the tax and the total stay in view beside
// the buttons. "حفظ وترحيل" posts it when every line has a material, a
// quantity and a price above 0, and closes once it is posted; a refusal
// shows in red, brings the line or the day it speaks of into view and
// leaves everything typed. While it posts, neither button nor a tap outside
// does anything.
class RsPurchaseDialog : public AppDialog {
    Q_OBJECT
public:
    RsPurchaseDialog(AppContext& context, QWidget* parent);

    QComboBox* supplierBox() const { return m_supplier; }
    RsWarehouseDropdown* warehouseBox() const { return m_warehouse; }
    QLineEdit* invoiceField() const { return m_invoice; }
    DateField* dateField() const { return m_date; }
    const QList<RsPurchaseLineRow*>& lines() const { return m_lines; }
    QPushButton* addLineButton() const { return m_addLine; }
    NumberField* discountField() const { return m_discount; }
    NumberField* taxField() const { return m_tax; }
    QLineEdit* notesField() const { return m_notes; }
    QLabel* totalLabel() const { return m_total; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }

    // The sum of the lines' prices.
    double subtotal() const;
    // The moment the invoice is booked at: the moment the dialog opened,
    // or the start of the day picked.
    QDateTime purchaseDate() const;

    // Opens the dialog; true once an invoice was posted through it.
    static QCoro::Task<bool> ask(AppContext& context, QWidget* parent);

public Q_SLOTS:
    void reject() override;

private:
    void addLine();
    void removeLine(RsPurchaseLineRow* line);
    // Numbers the lines from 1 in their order; one line alone stays.
    void showLineNumbers();
    void showSuppliers(const std::vector<LocalRsSupplier>& suppliers);
    void showTotal();
    // Brings the part of the content that a refusal speaks of into view
    // and gives the keys to its field.
    void showRefused(QWidget* part, QWidget* field);
    QCoro::Task<void> save();

    AppContext& m_context;
    QDateTime m_openedAt;
    bool m_datePicked = false;
    bool m_posted = false;
    std::optional<QString> m_supplierId;
    std::vector<LocalRsMaterial> m_materials;
    QComboBox* m_supplier;
    RsWarehouseDropdown* m_warehouse;
    QLineEdit* m_invoice;
    DateField* m_date;
    QVBoxLayout* m_linesLayout;
    QList<RsPurchaseLineRow*> m_lines;
    QPushButton* m_addLine;
    NumberField* m_discount;
    NumberField* m_tax;
    QLineEdit* m_notes;
    QLabel* m_total;
    QPushButton* m_cancel;
    QPushButton* m_save;
    RsOneAtATime* m_saving;
};

} // namespace norvelle
