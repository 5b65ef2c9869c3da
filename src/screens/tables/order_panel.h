#pragma once

#include "screens/tables/order_line_row.h"

#include <QDateTime>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace norvelle {

class KeyedRows;
class ProgressButton;

// What the order panel shows; the order screen gives all of it at once.
struct OrderPanelView {
    struct Row {
        QString id; // the product's id for a draft, the line's id for a saved line
        OrderLineRow::View line;
    };
    QString tableNumber;
    std::optional<QString> waiterName;
    std::optional<QDateTime> openedAt;
    std::vector<Row> drafts;
    std::vector<Row> saved;
    double total = 0;
    bool busy = false;
    bool printOnSave = true;
    bool mayCancel = false; // "pos.table.order.cancel"
    bool mayClose = false;  // "pos.table.session.close"
};

// The order side of a table's screen: the table, its waiter and opening
// time, the unsaved drafts and the saved lines with their controls, the
// running total, the interim print, the closing of the account, and at the
// foot the print-on-save switch and saving. It keeps no order data: every press is
// reported and the screen answers with a new view.
class OrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderPanel(QWidget* parent = nullptr);
    ~OrderPanel() override;

    void setView(OrderPanelView view);
    const OrderPanelView& view() const { return m_view; }

    QLabel* titleLabel() const { return m_title; }
    QLabel* waiterLabel() const { return m_waiter; }
    QLabel* openedLabel() const { return m_opened; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* totalLabel() const { return m_total; }
    QCheckBox* printOnSaveBox() const { return m_printOnSave; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* interimButton() const { return m_interim; }
    // Null for a user who may not close the account.
    ProgressButton* closeButton() const { return m_close; }
    // A row stays the same widgets while its draft or line stays.
    const std::vector<OrderLineRow*>& draftRows() const { return m_drafts; }
    const std::vector<OrderLineRow*>& savedRows() const { return m_saved; }

Q_SIGNALS:
    void draftPlus(const QString& productId);
    void draftMinus(const QString& productId);
    void draftRemove(const QString& productId);
    void savedPlus(const QString& lineId);
    void savedMinus(const QString& lineId);
    void savedCancel(const QString& lineId);
    void printOnSaveChanged(bool on);
    void saveClicked();
    void interimClicked();
    void closeClicked();

private:
    // What a row's three buttons report, with the row's id.
    struct RowSignals {
        void (OrderPanel::*drop)(const QString&);
        void (OrderPanel::*minus)(const QString&);
        void (OrderPanel::*plus)(const QString&);
    };
    void showRows(KeyedRows& rows, const std::vector<OrderPanelView::Row>& shown, const QString& dropTooltip,
                  RowSignals reports);
    void showLines();
    QLabel* heading(const QString& text);

    OrderPanelView m_view;
    QLabel* m_title;
    QLabel* m_waiter;
    QLabel* m_opened;
    QWidget* m_lines;
    QVBoxLayout* m_linesLayout;
    QLabel* m_empty;
    QLabel* m_draftsHeading;
    QLabel* m_savedHeading;
    std::unique_ptr<KeyedRows> m_draftRows;
    std::unique_ptr<KeyedRows> m_savedRows;
    std::vector<OrderLineRow*> m_drafts;
    std::vector<OrderLineRow*> m_saved;
    QCheckBox* m_printOnSave;
    QPushButton* m_save;
    QLabel* m_total;
    QPushButton* m_interim;
    ProgressButton* m_close = nullptr;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_sheetColumn = nullptr; // what scrolls above the saving
};

} // namespace norvelle
