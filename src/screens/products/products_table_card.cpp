#include "screens/products/products_table_card.h"

#include "providers/app_providers.h"
#include "ui/live_list_view.h"
#include "ui/row_actions.h"

namespace norvelle {

namespace {

const QString kNone = QStringLiteral("-");

} // namespace

ProductsTableCard::ProductsTableCard(ProviderGraph& providers, LiveTableModel<LocalCategory>* categories,
                                     QWidget* parent)
    : Card(QStringLiteral("جدول المنتجات المتاحة"), parent),
      m_categories(categories),
      m_categoryNames(std::make_shared<QHash<QString, QString>>())
{
    const auto names = m_categoryNames;
    m_products = new LiveTableModel<LocalProduct>(
        {
            {QStringLiteral("اسم المنتج"), [](const LocalProduct& p) { return p.name; }},
            {QStringLiteral("التصنيف"),
             [names](const LocalProduct& p) { return p.categoryId ? names->value(*p.categoryId, kNone) : kNone; }},
            // The price is shown in pounds whatever the base currency is.
            {QStringLiteral("السعر"), [](const LocalProduct& p) { return QString::number(p.price, 'f', 2) + QStringLiteral(" ج"); },
             [](const LocalProduct&) { return TextTone::Success; }, Qt::AlignVCenter | Qt::AlignLeading, true},
            {QStringLiteral("الباركود"), [](const LocalProduct& p) { return p.barcode.value_or(kNone); }, {},
             Qt::AlignVCenter | Qt::AlignLeading, false, true},
            {QStringLiteral("الإجراء"), {}},
        },
        this);
    m_list = new LiveListView(m_products, QStringLiteral("لا توجد منتجات مسجلة حالياً"));
    m_list->setCellWidgets(kActionColumn, [this](int row) { return rowActions(row); });
    // A row's buttons tell it by its name and its price.
    m_list->setRowNameColumns({0, 2});
    // Long names and barcodes give way before a row's buttons leave the card.
    m_list->setYieldingColumns({0, 1, 3});
    addWidget(m_list);

    connect(m_categories, &LiveTableModelBase::stateChanged, this, &ProductsTableCard::takeCategories);
    connect(m_products, &LiveTableModelBase::stateChanged, this, &ProductsTableCard::showList);
    takeCategories();
    m_products->follow(providers.scope, providers.products);
}

void ProductsTableCard::takeCategories()
{
    m_categoryNames->clear();
    for (const LocalCategory& category : m_categories->rows())
        m_categoryNames->insert(category.id, category.name);
    if (m_products->rowCount() > 0)
        Q_EMIT m_products->dataChanged(m_products->index(0, 1), m_products->index(m_products->rowCount() - 1, 1));
    showList();
}

void ProductsTableCard::showList()
{
    // The rows name their categories: until those are there, nothing stands
    // under the title (the ring, the error and the empty text do not need them).
    const bool rowsWaiting = m_products->state() == LiveTableModelBase::State::Ready && m_products->rowCount() > 0 &&
                             m_categories->state() != LiveTableModelBase::State::Ready;
    m_list->setVisible(!rowsWaiting);
}

QWidget* ProductsTableCard::rowActions(int row)
{
    const LocalProduct product = m_products->rowAt(row);
    return makeEditDeleteButtons([this, product] { Q_EMIT editRequested(product); },
                                 [this, product] { Q_EMIT deleteRequested(product); });
}

} // namespace norvelle
