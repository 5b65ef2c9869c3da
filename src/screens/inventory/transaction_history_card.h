#pragma once

#include "database/tables.h"
#include "services/inventory/inventory_records.h"
#include "ui/card.h"
#include "ui/painted_icon.h"

#include <QColor>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace norvelle {

class KeyedRows;

// What happened to the chosen item in the open shift: its point-of-sale
// lines (read only), then its manual sales and its expenses, each with a
// delete button, each group newest first as loaded.
class TransactionHistoryCard : public Card {
    Q_OBJECT
public:
    explicit TransactionHistoryCard(QWidget* parent = nullptr);
    ~TransactionHistoryCard() override;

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
    // What a row shows.
    struct Entry {
        QString key; // what the row is, kept while the history changes
        IconGlyph glyph;
        QRgb colour;
        QString title;
        QString subtitle;
        std::optional<QString> removable; // the id a delete takes away; none for a point-of-sale line
    };
    class HistoryRow;
    QWidget* makeRow(const Entry& entry);

    QLabel* m_empty;
    QVBoxLayout* m_rows;
    std::unique_ptr<KeyedRows> m_shown;
};

} // namespace norvelle
