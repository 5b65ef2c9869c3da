#pragma once

#include "database/tables.h"
#include "ui/card.h"
#include "ui/live_table_model.h"

#include <QHash>

#include <memory>

namespace norvelle {

class LiveListView;
class ProviderGraph;

// The card that lists the tenant's products, with an edit and a delete button
// in each row. The table waits for the categories too, since it names them.
class ProductsTableCard : public Card {
    Q_OBJECT
public:
    ProductsTableCard(ProviderGraph& providers, LiveTableModel<LocalCategory>* categories, QWidget* parent = nullptr);

    LiveTableModel<LocalProduct>* model() const { return m_products; }
    LiveListView* listView() const { return m_list; }

    static constexpr int kActionColumn = 4;

Q_SIGNALS:
    void editRequested(const LocalProduct& product);
    void deleteRequested(const LocalProduct& product);

private:
    void takeCategories();
    void showList();
    QWidget* rowActions(int row);

    LiveTableModel<LocalCategory>* m_categories;
    std::shared_ptr<QHash<QString, QString>> m_categoryNames;
    LiveTableModel<LocalProduct>* m_products;
    LiveListView* m_list;
};

} // namespace norvelle
