#pragma once

#include "database/tables.h"
#include "services/catalogue/catalogue_service.h"
#include "ui/card.h"
#include "ui/live_table_model.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace norvelle {

class Form;
class FormRow;
class LabeledField;
class NumberField;
class PageFrame;

// The card that adds a product or edits one: name, price, barcode and the
// category chosen from the listed ones. While editing, its title and button
// say so and a second button drops the edit.
class ProductFormCard : public Card {
    Q_OBJECT
public:
    // categories: the listed categories the drop-down offers (column 0 is
    // the name). The price and the barcode share a line by the width the
    // page gives its content inside the page margin.
    ProductFormCard(LiveTableModel<LocalCategory>* categories, PageFrame* frame, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const;
    NumberField* priceEdit() const;
    QLineEdit* barcodeEdit() const;
    QComboBox* categoryBox() const { return m_categoryBox; }
    FormRow* categoryRow() const { return m_categoryRow; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    LabeledField* nameRow() const { return m_name; }
    LabeledField* priceRow() const { return m_price; }

    bool isEditing() const { return m_editing.has_value(); }
    const std::optional<QString>& selectedCategoryId() const { return m_selectedCategoryId; }

    // Shows the fields' messages, if any; true when every field passes.
    bool validate();
    // What the form holds, for the catalogue service; call after validate().
    ProductForm values() const;

    // Fills the form with the product and edits it from now on.
    void startEditing(const LocalProduct& product);
    // Back to adding, with empty fields and no category.
    void reset();
    // While a write runs, the buttons cannot be pressed.
    void setBusy(bool busy);

Q_SIGNALS:
    void saveRequested();

private:
    void showMode();
    void showCategories();
    void selectCategory();

    LiveTableModel<LocalCategory>* m_categories;
    LabeledField* m_name;
    LabeledField* m_price;
    LabeledField* m_barcode;
    QComboBox* m_categoryBox;
    FormRow* m_categoryRow;
    QWidget* m_categoryGap; // stands in the drop-down's place while the categories are not there
    QPushButton* m_save;
    QPushButton* m_cancel;
    Form* m_form;
    std::optional<LocalProduct> m_editing;
    std::optional<QString> m_selectedCategoryId;
};

} // namespace norvelle
