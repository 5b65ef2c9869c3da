#pragma once

#include "database/tables.h"
#include "ui/live_table_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace norvelle {

struct AppContext;
class CategoryFormCard;
class PageFrame;
class PageHeader;
class ProductFormCard;
class Panes;
class ProductsTableCard;
class VerticalScroll;

// The catalogue page of a user who may manage it: the title row, the
// product form and the category form under it in a column beside the
// products table (above it on a narrow page), and the writes the forms and
// the table's buttons start. The page fills the window and never scrolls:
// the table scrolls within itself and the forms in their own area, so they
// stay in view however long the catalogue. Where the window is too short
// for the product form whole beside the table, the forms and the table
// show one at a time, and "تعديل" on a row brings the forms.
class ProductsPanel : public QWidget {
    Q_OBJECT
public:
    ProductsPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    CategoryFormCard* categoryForm() const { return m_categoryForm; }
    ProductFormCard* productForm() const { return m_productForm; }
    ProductsTableCard* productsTable() const { return m_table; }
    Panes* panels() const { return m_panels; }
    // The area the forms scroll in.
    VerticalScroll* formsArea() const { return m_forms; }

private:
    QCoro::Task<void> addCategory();
    QCoro::Task<void> saveProduct();
    QCoro::Task<void> deleteProduct(LocalProduct product);

    AppContext& m_context;
    LiveTableModel<LocalCategory>* m_categories;
    PageHeader* m_header;
    CategoryFormCard* m_categoryForm;
    ProductFormCard* m_productForm;
    ProductsTableCard* m_table;
    Panes* m_panels;
    VerticalScroll* m_forms = nullptr;
};

} // namespace norvelle
