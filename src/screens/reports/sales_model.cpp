/*
 * Serves sales to a table view, making each cell's text, font and colour on request from the
 * stored rows, the staff names and the currency book. setSales replaces all three inside one model
 * reset, so views re-read everything at once. text is the one place a cell's string is built, and
 * data uses it for the display role.
 */
#include "screens/reports/sales_model.h"

#include "screens/reports/report_texts.h"
#include "ui/app_colors.h"
#include "util/bidi_text.h"

#include <QColor>
#include <QFontDatabase>

namespace norvelle {

namespace {

// These values are the column indexes, so the titles passed in must follow this same order.
enum Column { Invoice, Staff, Amount, Payment, Time };

} // namespace

SalesModel::SalesModel(QStringList titles, QString timeFormat, QObject* parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles)), m_timeFormat(std::move(timeFormat)),
      m_book(CurrencyBook::defaultBase())
{
}

void SalesModel::setSales(std::vector<ListedSale> sales, QHash<QString, QString> names, CurrencyBook book)
{
    // A full reset rather than row inserts, since each new report replaces every row.
    beginResetModel();
    m_sales = std::move(sales);
    m_names = std::move(names);
    m_book = std::move(book);
    endResetModel();
}

int SalesModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_sales.size());
}

int SalesModel::columnCount(const QModelIndex& parent) const
{
    // The column count follows the number of titles given, while text knows only five columns; a
    // cell past them gets an empty string.
    return parent.isValid() ? 0 : int(m_titles.size());
}

QString SalesModel::text(int row, int column) const
{
    // at() throws on an out-of-range row; data checks the row before calling here.
    const ListedSale& sale = m_sales.at(size_t(row));
    switch (column) {
    case Invoice:
        return sale.invoiceNumber;
    case Staff:
        // An id missing from the names map shows "-".
        return m_names.value(sale.employeeId, QStringLiteral("-"));
    case Amount:
        return ReportTexts::saleAmount(sale, m_book);
    case Payment:
        return ReportTexts::payment(sale.paymentMethod);
    case Time:
        return isolateLeftToRight(sale.createdAt().toString(m_timeFormat));
    }
    return {};
}

QVariant SalesModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past the end get an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::FontRole:
        if (index.column() == Invoice)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (index.column() == Amount) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        return index.column() == Amount ? QVariant(QColor::fromRgba(AppColors::primary)) : QVariant();
    }
    return {};
}

QVariant SalesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace norvelle
