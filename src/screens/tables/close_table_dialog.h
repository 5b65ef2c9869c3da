#pragma once

#include "database/tables.h"
#include "documents/item_names.h"
#include "ui/app_dialog.h"
#include "ui/live_announcement.h"

#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace norvelle {

class ChoiceRow;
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
//
// A screen reader reaches every amount with Tab and hears it with what it
// is the amount of (a cancelled line says so, as the strike through shows
// it); the two payment methods are choices of which one is chosen; a
// discount typed is heard once with the amount due it leaves.
class CloseTableDialog : public AppDialog {
    Q_OBJECT
public:
    CloseTableDialog(QWidget* parent, std::vector<LocalTableOrderItem> lines, ProductsById products);
    ~CloseTableDialog() override;

    // What the sale of the active lines will record with the discount, to the
    // cent (see SaleAmounts): the statement and the bank transfer ask for it.
    static double amountDue(const std::vector<LocalTableOrderItem>& lines, double discount);

    // The answer when confirmed; nothing when cancelled or the parent went away.
    static QCoro::Task<std::optional<CloseTableArgs>> ask(QWidget* parent, std::vector<LocalTableOrderItem> lines,
                                                          ProductsById products);

    // The discount the field's text counts as: a number it reads as, else 0.
    double discount() const;
    QString paymentMethod() const;
    CloseTableArgs args() const { return {paymentMethod(), discount()}; }

    NumberField* discountField() const { return m_discount; }
    QPushButton* cashChip() const;
    QPushButton* bankChip() const;
    QLabel* dueLabel() const { return m_due; }
    LiveAnnouncement* announcement() const { return m_announcement; }
    // Null when no line is cancelled.
    QLabel* cancelledNote() const { return m_note; }
    // Per line, in order: the name side and the amount side.
    const std::vector<std::pair<QLabel*, QLabel*>>& lineLabels() const { return m_lineLabels; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void updateDue();

    std::vector<LocalTableOrderItem> m_items;
    std::vector<std::pair<QLabel*, QLabel*>> m_lineLabels;
    QLabel* m_note = nullptr;
    NumberField* m_discount;
    ChoiceRow* m_payment;
    QLabel* m_dueCaption;
    QLabel* m_due;
    QPointer<LiveAnnouncement> m_announcement;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace norvelle
