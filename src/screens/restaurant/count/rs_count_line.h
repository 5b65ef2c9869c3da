#pragma once

#include "database/tables.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

namespace norvelle {

class FormRow;
class NumberField;

// One material of a count sheet: its name and the quantity the ledger
// expects, the quantity found typed in a unit of the material's family, and
// the difference between the two, refreshed while typing (amber when more
// was found, red when less, muted when none).
class RsCountLine : public QWidget {
    Q_OBJECT
public:
    RsCountLine(LocalRsMaterial material, double theoreticalQty, QWidget* parent = nullptr);

    const LocalRsMaterial& material() const { return m_material; }
    double theoreticalQty() const { return m_theoretical; }
    NumberField* actualField() const { return m_actual; }
    FormRow* actualRow() const { return m_actualRow; }
    QComboBox* unitBox() const { return m_unit; }
    QLabel* differenceLabel() const { return m_difference; }

    // The quantity found, in base units; none while the field is empty or
    // does not read as a number: the material is then not counted. It may
    // be negative or not finite (a huge number in kilograms): the caller
    // refuses those.
    std::optional<double> counted() const;

private:
    void showDifference();

    LocalRsMaterial m_material;
    double m_theoretical;
    NumberField* m_actual;
    FormRow* m_actualRow;
    QComboBox* m_unit;
    QLabel* m_difference;
};

} // namespace norvelle
