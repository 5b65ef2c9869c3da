#pragma once

#include "services/pos/currency_book.h"
#include "services/reports/report_service.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QStringList>

#include <vector>

namespace norvelle {

// The sales of a report as five columns: invoice number, staff name ("-" for
// an id without a name), amount, payment and time. A month's list holds some
// 41 000 sales, so a cell's text is made only when a view asks for it.
class SalesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SalesModel(QStringList titles, QString timeFormat, QObject* parent = nullptr);

    void setSales(std::vector<ListedSale> sales, QHash<QString, QString> names, CurrencyBook book);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a view shows in the cell.
    QString text(int row, int column) const;

private:
    QStringList m_titles;
    QString m_timeFormat;
    std::vector<ListedSale> m_sales;
    QHash<QString, QString> m_names;
    CurrencyBook m_book;
};

} // namespace norvelle
