#include "screens/reports/sales_table.h"

#include "screens/reports/sales_model.h"
#include "ui/accessibility/item_accessibility.h"
#include "ui/app_theme.h"
#include "ui/table_height.h"

#include <QHeaderView>

namespace norvelle {

SalesTable::SalesTable(const QStringList& titles, QString timeFormat, QWidget* parent)
    : QTableView(parent), m_model(new SalesModel(titles, std::move(timeFormat), this))
{
    setModel(m_model);
    setProperty(ThemeProperty::role, ThemeRole::tableView);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Read through the kit: the toolkit's own reading of a table gives way
    // under a reader that asks a last row's cell how far it spans.
    exposeItems(this, ItemAccessibility{});
    verticalHeader()->hide();
    // Rows of one height: the table's height follows from their number
    // without measuring each of a month's rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // As tall as its rows, up to the room its panel gives it; beyond that
    // it scrolls, so that only the rows in sight are ever drawn.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

void SalesTable::setSales(std::vector<ListedSale> sales, QHash<QString, QString> names, const CurrencyBook& book)
{
    m_model->setSales(std::move(sales), std::move(names), book);
    scrollToTop();
}

int SalesTable::rowCount() const
{
    return m_model->rowCount();
}

QString SalesTable::text(int row, int column) const
{
    return m_model->text(row, column);
}

QSize SalesTable::minimumSizeHint() const
{
    QSize least = QTableView::minimumSizeHint();
    least.setHeight(leastTableHeight(this, 1));
    return least;
}

} // namespace norvelle
