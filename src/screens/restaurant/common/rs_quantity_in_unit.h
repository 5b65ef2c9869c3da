#pragma once

#include <QWidget>

namespace norvelle {

class NumberField;
class RsMaterialDropdown;
class RsUnitBox;

// "الكمية" and, beside it, the unit it is typed in, for a quantity of the
// material chosen in a material dropdown: the units offered are those of
// the material's base unit (all six while none is chosen), and a unit not
// offered gives way to the first one offered.
class RsQuantityInUnit : public QWidget {
    Q_OBJECT
public:
    RsQuantityInUnit(RsMaterialDropdown* material, const QString& unit, QWidget* parent = nullptr);

    // The quantity typed (0 when empty or unreadable) in base units.
    double baseQuantity() const;

    NumberField* quantityField() const { return m_quantity; }
    RsUnitBox* unitBox() const { return m_unit; }

private:
    void offerUnits();

    RsMaterialDropdown* m_material;
    NumberField* m_quantity;
    RsUnitBox* m_unit;
};

} // namespace norvelle
