#pragma once

#include "database/tables.h"
#include "documents/item_names.h"
#include "ui/app_dialog.h"

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace norvelle {

class NumberField;

// What the final statement is confirmed with.
struct CloseTableArgs {
    QString paymentMethod; // "cash" or "bank_transfer"
    double discount = 0;
};

// The final statement of a table, "كشف حساب الطاولة النهائي": every line of
// the session (the cancelled ones grey and struck through, and counted in a
// note), the discount, the payment method and the amount due. It changes
// nothing; a tap beside it cancels it like its own cancel button.
class CloseTableDialog : public AppDialog {
    Q_OBJECT
public:
    CloseTableDialog(QWidget* parent, std::vector<LocalTableOrderItem> lines, ProductsById products);

    // What the sale of the active lines will record with the discount, to the
    // cent (see SaleAmounts): the statement and the bank transfer ask for it.
    static double amountDue(const std::vector<LocalTableOrderItem>& lines, double discount);

    // The answer when confirmed; nothing when cancelled or the parent went away.
    static QCoro::Task<std::optional<CloseTableArgs>> ask(QWidget* parent, std::vector<LocalTableOrderItem> lines,
                                                          ProductsById products);

    // The discount the field's text counts as: a number it reads as, else 0.
    double discount() const;
    const QString& paymentMethod() const { return m_paymentMethod; }
    CloseTableArgs args() const { return {m_paymentMethod, discount()}; }

    NumberField* discountField() const { return m_discount; }
    QPushButton* cashChip() const { return m_cash; }
    QPushButton* bankChip() const { return m_bank; }
    QLabel* dueLabel() const { return m_due; }
    // Null when no line is cancelled.
    QLabel* cancelledNote() const { return m_note; }
    // Per line, in order: the name side and the amount side.
    const std::vector<std::pair<QLabel*, QLabel*>>& lineLabels() const { return m_lineLabels; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void choose(const QString& method);
    void updateDue();

    std::vector<LocalTableOrderItem> m_items;
    QString m_paymentMethod = QStringLiteral("cash");
    std::vector<std::pair<QLabel*, QLabel*>> m_lineLabels;
    QLabel* m_note = nullptr;
    NumberField* m_discount;
    QPushButton* m_cash;
    QPushButton* m_bank;
    QLabel* m_due;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace norvelle
