#pragma once

#include "database/tables.h"
#include "services/stock/stock_materials.h"
#include "ui/app_dialog.h"

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;

namespace norvelle {

class Form;
class FormRow;
class NumberField;

// The form of one raw material, new or edited: name, SKU, category, base
// unit, package quantity and price, minimum stock, reorder level and default
// supplier. "حفظ" closes it only once the name is given and the package
// quantity reads as a number above 0; the labels that name the base unit
// follow the unit chosen. Numbers read with the strict reader: a price that
// does not read counts as none, a minimum or reorder level as 0.
class RsMaterialDialog : public AppDialog {
    Q_OBJECT
public:
    // suppliers: the choices of a default supplier, taken as the dialog opens.
    RsMaterialDialog(QWidget* parent, const std::optional<LocalRsMaterial>& material,
                     std::vector<LocalRsSupplier> suppliers);

    // What the fields say, as the service saves it.
    RsMaterialInput input() const;

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* skuField() const { return m_sku; }
    QLineEdit* categoryField() const { return m_category; }
    QComboBox* baseUnitBox() const { return m_baseUnit; }
    NumberField* packageQuantityField() const { return m_packageQuantity; }
    NumberField* packagePriceField() const { return m_packagePrice; }
    NumberField* minimumStockField() const { return m_minimumStock; }
    NumberField* reorderLevelField() const { return m_reorderLevel; }
    QComboBox* supplierBox() const { return m_supplier; }
    FormRow* nameRow() const { return m_nameRow; }
    FormRow* packageQuantityRow() const { return m_packageQuantityRow; }
    FormRow* minimumStockRow() const { return m_minimumStockRow; }
    FormRow* reorderLevelRow() const { return m_reorderLevelRow; }
    QPushButton* saveButton() const { return m_save; }

    // The material to save once "حفظ" closed the dialog; none when it was
    // cancelled or dismissed, or when the parent went away meanwhile.
    static QCoro::Task<std::optional<RsMaterialInput>> ask(QWidget* parent, std::optional<LocalRsMaterial> material,
                                                           std::vector<LocalRsSupplier> suppliers);

private:
    QString baseUnit() const;
    void showBaseUnit();
    void trySave();

    std::optional<LocalRsMaterial> m_material;
    std::vector<LocalRsSupplier> m_suppliers;
    bool m_supplierTouched = false;
    QLineEdit* m_name;
    QLineEdit* m_sku;
    QLineEdit* m_category;
    QComboBox* m_baseUnit;
    NumberField* m_packageQuantity;
    NumberField* m_packagePrice;
    NumberField* m_minimumStock;
    NumberField* m_reorderLevel;
    QComboBox* m_supplier;
    FormRow* m_nameRow;
    FormRow* m_packageQuantityRow;
    FormRow* m_minimumStockRow;
    FormRow* m_reorderLevelRow;
    Form* m_form;
    QPushButton* m_save;
};

} // namespace norvelle
