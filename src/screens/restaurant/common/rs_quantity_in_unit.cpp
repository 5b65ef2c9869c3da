/*
 * Lays out a quantity field beside a unit box and keeps the units offered in step with the
 * material dropdown. Each change of the choice, or of the dropdown's rows, offers again the units
 * of the chosen material's base unit. baseQuantity turns the typed number into base units by the
 * unit's factor.
 */
#include "screens/restaurant/common/rs_quantity_in_unit.h"

#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_unit_box.h"
#include "services/stock/rs_units.h"
#include "ui/app_theme.h"
#include "ui/form_row.h"
#include "ui/number_field.h"
#include "util/decimal_parse.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace norvelle {

RsQuantityInUnit::RsQuantityInUnit(RsMaterialDropdown* material, const QString& unit, QWidget* parent)
    : QWidget(parent), m_material(material), m_quantity(new NumberField), m_unit(new RsUnitBox(unit))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ThemeSize::cardSpacing);
    row->addWidget(new FormRow(QStringLiteral("الكمية"), m_quantity), 2);
    row->addWidget(new FormRow(QStringLiteral("الوحدة"), m_unit), 1);
    connect(m_material, &RsListDropdown::changed, this, &RsQuantityInUnit::offerUnits);
    // The material's row may arrive, or go, after it was chosen.
    connect(m_material->comboBox()->model(), &QAbstractItemModel::modelReset, this, &RsQuantityInUnit::offerUnits);
    connect(m_material->comboBox()->model(), &QAbstractItemModel::rowsInserted, this, &RsQuantityInUnit::offerUnits);
    connect(m_material->comboBox()->model(), &QAbstractItemModel::rowsRemoved, this, &RsQuantityInUnit::offerUnits);
    // Once at the start, so the box offers units before any signal arrives.
    offerUnits();
}

double RsQuantityInUnit::baseQuantity() const
{
    // An empty or unreadable text counts as 0, so the product is 0 whatever the unit.
    return parseDecimal(m_quantity->text()).value_or(0.0) * RsUnits::factor(m_unit->unit());
}

void RsQuantityInUnit::offerUnits()
{
    const std::optional<LocalRsMaterial> chosen = m_material->chosenMaterial();
    // With no material chosen, nullopt goes to rsEntryUnitsFor, which then offers the full entry
    // list.
    m_unit->offer(rsEntryUnitsFor(chosen ? std::optional(chosen->baseUnit) : std::nullopt));
}

} // namespace norvelle
