#pragma once

#include "database/tables.h"
#include "services/stock/stock_recipe_records.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QToolButton;

namespace norvelle {

class FormRow;
class NumberField;
class RsUnitBox;

// One ingredient of a recipe being typed: the material (one of the active
// ones), the quantity in the unit chosen (those of the material's base
// unit, all six while it has none), the waste percent, the line's cost per
// portion once computed, and a red × that takes the line away, which a
// reader hears with the line's material. All on one
// row where the width allows, otherwise the quantity, unit and waste under
// the material.
class RsRecipeLineRow : public QWidget {
    Q_OBJECT
public:
    explicit RsRecipeLineRow(QWidget* parent = nullptr);

    // The active materials by name; the line keeps its material while listed.
    void setMaterials(const std::vector<LocalRsMaterial>& materials);
    // Fills the line with a stored one: quantity in base units, shown in its unit.
    void load(const LocalRsRecipeItem& item);

    // What the line gives the costing and the save: none while it has no
    // active material or its quantity does not read above 0.
    std::optional<RsRecipeLineInput> input() const;
    std::optional<QString> materialId() const { return m_materialId; }
    QString unit() const;
    // The cost of the line's material in the cost computed; none leaves the cell empty.
    void showCost(const std::optional<RsRecipeCost>& cost);

    QComboBox* materialBox() const { return m_material; }
    NumberField* quantityField() const { return m_quantity; }
    RsUnitBox* unitBox() const { return m_unit; }
    NumberField* wasteField() const { return m_waste; }
    QLabel* costLabel() const { return m_cost; }
    QToolButton* removeButton() const { return m_remove; }

protected:
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    // The material, unit, quantity or waste changed.
    void changed();
    void removeClicked();

private:
    // One row or two, as the width allows.
    void arrange();
    std::optional<LocalRsMaterial> material() const;
    void showMaterials();
    // The units of the material chosen, and the × named for it.
    void showUnits();

    std::vector<LocalRsMaterial> m_materials;
    std::optional<QString> m_materialId;
    QComboBox* m_material;
    NumberField* m_quantity;
    RsUnitBox* m_unit;
    NumberField* m_waste;
    QLabel* m_cost;
    QToolButton* m_remove;
    FormRow* m_materialRow;
    FormRow* m_quantityRow;
    FormRow* m_unitRow;
    FormRow* m_wasteRow;
    QGridLayout* m_grid;
    bool m_oneRow = false;
    std::optional<QString> m_removeNamedFor; // the material the × was last named for
};

} // namespace norvelle
