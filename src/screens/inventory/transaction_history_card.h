#pragma once

#include "database/tables.h"
#include "services/inventory/inventory_records.h"
#include "ui/card.h"
#include "ui/painted_icon.h"

#include <QColor>

#include <functional>

#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace norvelle {

// What happened to the chosen item in the open shift: its point-of-sale
// lines (read only), then its manual sales and its expenses, each with a
// delete button, each group newest first as loaded.
class TransactionHistoryCard : public Card {
    Q_OBJECT
public:
    explicit TransactionHistoryCard(QWidget* parent = nullptr);

    void setHistory(const std::vector<InventoryPosSaleLine>& lines, const std::vector<LocalRawSale>& sales,
                    const std::vector<LocalRawExpense>& expenses);

    // The rows' titles in order, and each row's delete button (null for a
    // point-of-sale line).
    QStringList titles() const;
    QToolButton* deleteButton(int row) const;
    QLabel* emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void deleteSaleRequested(const QString& saleId);
    void deleteExpenseRequested(const QString& expenseId);

private:
    struct Row {
        QWidget* widget;
        QLabel* title;
        QToolButton* remove;
    };
    void addRow(IconGlyph glyph, QRgb colour, const QString& title, const QString& subtitle,
                std::function<void()> onDelete);

    QLabel* m_empty;
    QVBoxLayout* m_rows;
    std::vector<Row> m_shown;
};

} // namespace norvelle
