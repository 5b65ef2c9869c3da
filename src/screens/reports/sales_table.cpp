#include "screens/reports/sales_table.h"

#include "screens/reports/report_texts.h"
#include "services/currency_book.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>

namespace norvelle {

SalesTable::SalesTable(const QStringList& titles, QString timeFormat, QWidget* parent)
    : QTableWidget(0, int(titles.size()), parent), m_timeFormat(std::move(timeFormat))
{
    setProperty(ThemeProperty::role, ThemeRole::tableView);
    setHorizontalHeaderLabels(titles);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every row shows: the page scrolls, not the table.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

void SalesTable::setSales(const std::vector<LocalSaleEvent>& sales, const QHash<QString, QString>& names,
                          const CurrencyBook& book)
{
    setRowCount(int(sales.size()));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont bold = font();
    bold.setBold(true);
    for (int row = 0; row < int(sales.size()); ++row) {
        const LocalSaleEvent& sale = sales[size_t(row)];
        auto* invoice = new QTableWidgetItem(sale.invoiceNumber);
        invoice->setFont(fixed);
        auto* amount = new QTableWidgetItem(ReportTexts::saleAmount(sale, book));
        amount->setFont(bold);
        amount->setForeground(QColor::fromRgba(AppColors::primary));
        setItem(row, 0, invoice);
        setItem(row, 1, new QTableWidgetItem(names.value(sale.employeeId, QStringLiteral("-"))));
        setItem(row, 2, amount);
        setItem(row, 3, new QTableWidgetItem(ReportTexts::payment(sale.paymentMethod)));
        setItem(row, 4, new QTableWidgetItem(sale.createdAt.toString(m_timeFormat)));
    }
    int height = horizontalHeader()->height() + 2 * frameWidth();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    // Room for the sideways scroll bar a narrow panel shows under the rows.
    setFixedHeight(height + horizontalScrollBar()->sizeHint().height());
}

} // namespace norvelle
