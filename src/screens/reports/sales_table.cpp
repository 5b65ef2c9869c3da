#include "screens/reports/sales_table.h"

#include "screens/reports/sales_model.h"
#include "ui/app_theme.h"

#include <QHeaderView>
#include <QScrollBar>

namespace norvelle {

SalesTable::SalesTable(const QStringList& titles, QString timeFormat, QWidget* parent)
    : QTableView(parent), m_model(new SalesModel(titles, std::move(timeFormat), this))
{
    setModel(m_model);
    setProperty(ThemeProperty::role, ThemeRole::tableView);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    // Rows of one height: the table's height follows from their number
    // without measuring each of a month's rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every row shows: the page scrolls, not the table.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

void SalesTable::setSales(std::vector<ListedSale> sales, QHash<QString, QString> names, const CurrencyBook& book)
{
    m_model->setSales(std::move(sales), std::move(names), book);
    const int rows = m_model->rowCount();
    const int height = horizontalHeader()->height() + 2 * frameWidth() + rows * verticalHeader()->defaultSectionSize();
    // Room for the sideways scroll bar a narrow panel shows under the rows.
    setFixedHeight(std::min(height + horizontalScrollBar()->sizeHint().height(), QWIDGETSIZE_MAX));
}

int SalesTable::rowCount() const
{
    return m_model->rowCount();
}

QString SalesTable::text(int row, int column) const
{
    return m_model->text(row, column);
}

} // namespace norvelle
