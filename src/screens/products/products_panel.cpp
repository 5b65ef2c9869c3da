#include "screens/products/products_panel.h"

#include "providers/app_providers.h"
#include "screens/products/category_form_card.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_table_card.h"
#include "ui/escape_key.h"
#include "ui/keys_back_to_row.h"
#include "ui/responsive.h"
#include "ui/scroll_into_view.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/panes.h"
#include "ui/snack_bar_host.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {


void announce(SnackBarHost& snackBar, const WriteResult& result, SnackBarHost::Kind onSuccess)
{
    snackBar.showMessage(result.message, result.success ? onSuccess : SnackBarHost::Kind::Error);
}

} // namespace

ProductsPanel::ProductsPanel(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_categories(new LiveTableModel<LocalCategory>(
          {{QStringLiteral("التصنيف"), [](const LocalCategory& c) { return c.name; }}}, this)),
      m_header(new PageHeader(QStringLiteral("إدارة الأصناف والمنتجات"), IconGlyph::Forward,
                              QStringLiteral("العودة للرئيسية (ESC)"))),
      m_categoryForm(new CategoryFormCard),
      m_productForm(new ProductFormCard(m_categories, frame)),
      m_table(nullptr),
      m_panels(new Panes(Responsive::panelsSideBySideFrom,
                         {QStringLiteral("إضافة وتعديل"), QStringLiteral("جدول المنتجات")}))
{
    m_categories->follow(context.providers.scope, context.providers.categories);
    m_table = new ProductsTableCard(context.providers, m_categories);

    auto* forms = new QWidget;
    auto* formsLayout = new QVBoxLayout(forms);
    formsLayout->setContentsMargins(0, 0, 0, 0);
    formsLayout->setSpacing(ThemeSize::cardSpacing);
    // The product form first: it shows whole where the window has room for
    // it, the category form under it.
    formsLayout->addWidget(m_productForm);
    formsLayout->addWidget(m_categoryForm);
    // The forms scroll in their own area, beside the table or above it,
    // however long the catalogue; the table scrolls within itself. Where
    // the window is too short for the product form whole beside the table,
    // the two show one at a time.
    m_forms = m_panels->addScrollingPart(forms, 4);
    m_panels->addPart(m_table, 6);
    m_panels->keepWhole(m_productForm);

    QVBoxLayout* layout = columnUnderHeader(this, m_header, frame);
    layout->addWidget(m_panels, 1);

    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    backOnEscape(this, m_header->backButton());
    connect(m_categoryForm, &CategoryFormCard::addRequested, this,
            [this] { fireAndForget(addCategory(), QStringLiteral("Category write error")); });
    connect(m_productForm, &ProductFormCard::saveRequested, this,
            [this] { fireAndForget(saveProduct(), QStringLiteral("Product write error")); });
    connect(m_table, &ProductsTableCard::editRequested, this, [this](const LocalProduct& product) {
        m_productForm->startEditing(product);
        // The keys go to the form it filled, which comes into view: the
        // edit goes on there, not on the row's button.
        m_panels->showPartOf(m_productForm, m_productForm->nameEdit());
        // The form shows whole where its area has room for it; else from
        // the field the keys went to down to its save button, where there
        // is room for that.
        scrollIntoViewOnceLaidOut(m_productForm);
        scrollStretchIntoViewOnceLaidOut(m_productForm->nameEdit(), m_productForm->saveButton());
    });
    connect(m_table, &ProductsTableCard::deleteRequested, this, [this](const LocalProduct& product) {
        fireAndForget(deleteProduct(product), QStringLiteral("Product deletion error"));
    });
}

QCoro::Task<void> ProductsPanel::addCategory()
{
    if (!m_categoryForm->validate())
        co_return;
    QPointer<ProductsPanel> self(this);
    SnackBarHost& snackBar = m_context.snackBar;
    std::shared_ptr<CatalogueService> service = m_context.providers.catalogueService.read();
    m_categoryForm->setBusy(true);
    const WriteResult result = co_await service->addCategory(m_categoryForm->name());
    if (!self)
        co_return;
    m_categoryForm->setBusy(false);
    if (result.success)
        m_categoryForm->clear();
    announce(snackBar, result, SnackBarHost::Kind::Success);
}

QCoro::Task<void> ProductsPanel::saveProduct()
{
    if (!m_productForm->validate())
        co_return;
    QPointer<ProductsPanel> self(this);
    SnackBarHost& snackBar = m_context.snackBar;
    std::shared_ptr<CatalogueService> service = m_context.providers.catalogueService.read();
    m_productForm->setBusy(true);
    const ProductForm form = m_productForm->values();
    const WriteResult result = co_await service->saveProduct(form);
    if (!self)
        co_return;
    m_productForm->setBusy(false);
    if (result.success) {
        m_productForm->reset();
        // An edit ends where it started, on the row's "تعديل", not on the emptied form.
        if (form.editingId)
            keysBackToRowOnceRead(m_table->listView(), m_table->model(), ProductsTableCard::kActionColumn,
                                  *form.editingId, m_productForm,
                                  [this](QWidget* rowButton) { m_panels->showPartOf(m_table, rowButton); });
    }
    announce(snackBar, result, SnackBarHost::Kind::Success);
}

QCoro::Task<void> ProductsPanel::deleteProduct(LocalProduct product)
{
    QPointer<ProductsPanel> self(this);
    SnackBarHost& snackBar = m_context.snackBar;
    std::shared_ptr<CatalogueService> service = m_context.providers.catalogueService.read();
    const WriteResult result = co_await service->deleteProduct(product.id);
    if (!self)
        co_return;
    // A deletion is confirmed in red, like a refusal.
    announce(snackBar, result, SnackBarHost::Kind::Error);
}

} // namespace norvelle
