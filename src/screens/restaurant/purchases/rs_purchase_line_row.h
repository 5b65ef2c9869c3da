#pragma once

#include "database/tables.h"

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

// One line of a purchase invoice being typed: the material (one of the
// active ones), the quantity in the line's unit ("عبوة" — the material's
// package — or a unit of its base unit), the price of the whole line and a
// red × that takes the line away; all on one row where the width allows,
// otherwise the quantity, unit and price under the material. Under the
// price, once the line has all three, the cost of one base unit before the
// invoice's discount.
class RsPurchaseLineRow : public QWidget {
    Q_OBJECT
public:
    explicit RsPurchaseLineRow(QWidget* parent = nullptr);

    // The active materials by name; the line keeps its material while listed.
    void setMaterials(const std::vector<LocalRsMaterial>& materials);

    std::optional<QString> materialId() const { return m_materialId; }
    QString unit() const;
    // The numbers typed; 0 when empty or unreadable.
    double quantity() const;
    double lineTotal() const;
    // Whether the quantity or the price typed is one the service refuses
    // (shown under its field): no figure is worked out from it.
    bool refused() const;
    void setRemovable(bool removable);
    // The line's place in the invoice, from 1: its fields and its button
    // are named by it ("الكمية، البند 3"), so that a reader moving through
    // six lines hears which line each field is in.
    void setNumber(int number);

    QComboBox* materialBox() const { return m_material; }
    NumberField* quantityField() const { return m_quantity; }
    RsUnitBox* unitBox() const { return m_unit; }
    NumberField* totalField() const { return m_total; }
    QLabel* hintLabel() const { return m_hint; }
    QToolButton* removeButton() const { return m_remove; }

protected:
    void resizeEvent(QResizeEvent* event) override;

Q_SIGNALS:
    // The material, unit, quantity or price changed.
    void changed();
    void removeClicked();

private:
    // One row or two, as the width allows.
    void arrange();
    std::optional<LocalRsMaterial> material() const;
    void showMaterials();
    void showUnits();
    void showHint();

    std::vector<LocalRsMaterial> m_materials;
    std::optional<QString> m_materialId;
    QComboBox* m_material;
    NumberField* m_quantity;
    RsUnitBox* m_unit;
    NumberField* m_total;
    QLabel* m_hint;
    QToolButton* m_remove;
    FormRow* m_materialRow;
    FormRow* m_quantityRow;
    FormRow* m_unitRow;
    FormRow* m_totalRow;
    QGridLayout* m_grid;
    bool m_oneRow = false;
};

} // namespace norvelle
