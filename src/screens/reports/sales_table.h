#pragma once

#include "database/tables.h"

#include <QHash>
#include <QTableWidget>

#include <vector>

namespace norvelle {

class CurrencyBook;

// The sales of a report, one row each in the order given: invoice number,
// staff name ("-" for an id without a name), amount, payment and time.
class SalesTable : public QTableWidget {
    Q_OBJECT
public:
    // The five column titles, and how the time column shows created_at.
    SalesTable(const QStringList& titles, QString timeFormat, QWidget* parent = nullptr);

    void setSales(const std::vector<LocalSaleEvent>& sales, const QHash<QString, QString>& names, const CurrencyBook& book);

private:
    QString m_timeFormat;
};

} // namespace norvelle
