#pragma once

#include "services/reports/report_service.h"

#include <QHash>
#include <QTableView>

#include <vector>

namespace norvelle {

class CurrencyBook;
class SalesModel;

// The sales of a report, one row each in the order given: invoice number,
// staff name ("-" for an id without a name), amount, payment and time. It
// scrolls within itself when its rows are taller than its room.
class SalesTable : public QTableView {
    Q_OBJECT
public:
    // The five column titles, and how the time column shows created_at.
    SalesTable(const QStringList& titles, QString timeFormat, QWidget* parent = nullptr);

    void setSales(std::vector<ListedSale> sales, QHash<QString, QString> names, const CurrencyBook& book);

    int rowCount() const;
    // The text the cell shows.
    QString text(int row, int column) const;

    // Its header and first row at the least; all its rows where it stands
    // whole, inside an area that scrolls as a whole.
    QSize minimumSizeHint() const override;

private:
    SalesModel* m_model;
};

} // namespace norvelle
