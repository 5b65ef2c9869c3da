/*
 * Edits one recipe ingredient: a material combo, quantity and waste fields, a unit box, a cost
 * label and a remove button, laid out on one row or two depending on the width. The chosen
 * material id is kept in m_materialId, apart from the combo, so reloading the material list keeps
 * the choice while the material is still listed. showUnits() then re-offers the units and renames
 * the remove button for that material. load() turns a stored base-unit quantity into the shown
 * unit, and input() turns the typed quantity back into base units. Each edit by the user emits
 * changed(), which the owning tab uses to recompute the cost.
 */
#include "screens/restaurant/recipes/rs_recipe_line_row.h"

#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_material_list.h"
#include "screens/restaurant/common/rs_number_rule.h"
#include "screens/restaurant/common/rs_unit_box.h"
#include "services/stock/rs_units.h"
#include "ui/accessibility/row_naming.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/form_row.h"
#include "ui/icon_button.h"
#include "ui/number_field.h"
#include "ui/plain_label.h"
#include "util/decimal_parse.h"
#include "util/real_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace norvelle {

namespace {

// Side by side, the material, quantity, unit, waste, cost and × need some
// 450 pixels at their least: from this width a line is one row.
constexpr int kOneRowFrom = 560;

} // namespace

RsRecipeLineRow::RsRecipeLineRow(QWidget* parent)
    : QWidget(parent),
      m_material(new QComboBox),
      m_quantity(new NumberField),
      m_unit(new RsUnitBox(RsUnits::grams)),
      m_waste(new NumberField),
      m_cost(plainLabel({}, ThemeRole::mutedText)),
      m_remove(makeIconButton(IconGlyph::Close, QStringLiteral("حذف المكوّن"))),
      m_materialRow(new FormRow(QStringLiteral("المادة"), m_material)),
      m_quantityRow(new FormRow(QStringLiteral("الكمية"), m_quantity)),
      m_unitRow(new FormRow(QStringLiteral("الوحدة"), m_unit)),
      m_wasteRow(new FormRow(QStringLiteral("هدر %"), m_waste)),
      m_grid(new QGridLayout(this))
{
    // The combo is sized for at least 8 characters rather than for its longest name, so a long
    // material name does not force the line wider.
    m_material->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_material->setMinimumContentsLength(8);
    m_material->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An untouched line reads as no waste.
    m_waste->setText(QStringLiteral("0"));
    m_remove->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error),
                                  QColor::fromRgba(AppColors::raised)));

    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(ThemeSize::cardSpacing / 2);
    m_grid->setVerticalSpacing(ThemeSize::fieldSpacing);
    rsCheckAsTyped(m_quantityRow, m_quantity, rsNumberRule());
    rsCheckAsTyped(m_wasteRow, m_waste, rsNumberRule());
    // The grid is still empty at this point, so this first arrange() always places the parts,
    // whatever the width.
    arrange();

    // activated is emitted only on a choice made by the user, so rebuilding the list in
    // showMaterials() does not change m_materialId or emit changed().
    connect(m_material, &QComboBox::activated, this, [this](int index) {
        m_materialId = m_material->itemData(index).toString();
        showUnits();
        Q_EMIT changed();
    });
    connect(m_unit, &RsUnitBox::unitChanged, this, &RsRecipeLineRow::changed);
    // textEdited, not textChanged, so the setText calls in load() do not emit changed().
    connect(m_quantity, &QLineEdit::textEdited, this, &RsRecipeLineRow::changed);
    connect(m_waste, &QLineEdit::textEdited, this, &RsRecipeLineRow::changed);
    connect(m_remove, &QToolButton::clicked, this, &RsRecipeLineRow::removeClicked);
    showUnits();
}

void RsRecipeLineRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void RsRecipeLineRow::arrange()
{
    const bool oneRow = width() >= kOneRowFrom;
    // Returns only when parts are already placed and the row count is unchanged; the count check
    // forces the first placement.
    if (m_grid->count() > 0 && oneRow == m_oneRow)
        return;
    m_oneRow = oneRow;
    for (QWidget* part : {static_cast<QWidget*>(m_materialRow), static_cast<QWidget*>(m_quantityRow),
                          static_cast<QWidget*>(m_unitRow), static_cast<QWidget*>(m_wasteRow),
                          static_cast<QWidget*>(m_cost), static_cast<QWidget*>(m_remove)})
        m_grid->removeWidget(part);
    // The two layouts stretch different columns, so every stretch is cleared before the new ones
    // are set.
    for (int column = 0; column < 6; ++column)
        m_grid->setColumnStretch(column, 0);
    if (oneRow) {
        m_grid->addWidget(m_materialRow, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_quantityRow, 0, 1, Qt::AlignTop);
        m_grid->addWidget(m_unitRow, 0, 2, Qt::AlignTop);
        m_grid->addWidget(m_wasteRow, 0, 3, Qt::AlignTop);
        m_grid->addWidget(m_cost, 0, 4, Qt::AlignBottom);
        m_grid->addWidget(m_remove, 0, 5, Qt::AlignBottom);
        m_grid->setColumnStretch(0, 3);
        m_grid->setColumnStretch(1, 2);
        m_grid->setColumnStretch(2, 2);
        m_grid->setColumnStretch(3, 1);
        return;
    }
    // The material with the line's cost and its ×, the figures under them.
    m_grid->addWidget(m_materialRow, 0, 0, 1, 3);
    m_grid->addWidget(m_cost, 0, 3, Qt::AlignBottom);
    m_grid->addWidget(m_remove, 0, 4, Qt::AlignBottom);
    m_grid->addWidget(m_quantityRow, 1, 0, Qt::AlignTop);
    m_grid->addWidget(m_unitRow, 1, 1, Qt::AlignTop);
    m_grid->addWidget(m_wasteRow, 1, 2, 1, 3, Qt::AlignTop);
    m_grid->setColumnStretch(0, 2);
    m_grid->setColumnStretch(1, 2);
    m_grid->setColumnStretch(2, 2);
}

void RsRecipeLineRow::setMaterials(const std::vector<LocalRsMaterial>& materials)
{
    m_materials = materials;
    showMaterials();
    showUnits();
}

void RsRecipeLineRow::load(const LocalRsRecipeItem& item)
{
    m_materialId = item.materialId;
    showMaterials();
    // A material switched off meanwhile: the line loads without one.
    if (!material())
        m_materialId.reset();
    m_unit->offer(QStringList{item.unit});
    showUnits();
    // Stored quantities are in base units, so they are divided by the unit's factor. For example,
    // 1500 stored with a unit factor of 1000 shows as 1.5.
    m_quantity->setText(formatReal(item.quantity / RsUnits::factor(item.unit)));
    m_waste->setText(formatReal(item.wastePercent));
}

std::optional<RsRecipeLineInput> RsRecipeLineRow::input() const
{
    const std::optional<LocalRsMaterial> chosen = material();
    // Text that does not parse reads as 0. The !(typed > 0) test rejects zero, negatives and NaN
    // alike.
    const double typed = parseDecimal(m_quantity->text()).value_or(0.0);
    if (!chosen || !(typed > 0))
        return std::nullopt;
    // The typed quantity is multiplied into base units (2 in a unit with factor 1000 gives 2000).
    // Waste text that does not parse is sent as 0.
    return RsRecipeLineInput{chosen->id, typed * RsUnits::factor(unit()), unit(),
                             parseDecimal(m_waste->text()).value_or(0.0)};
}

QString RsRecipeLineRow::unit() const
{
    return m_unit->unit();
}

void RsRecipeLineRow::showCost(const std::optional<RsRecipeCost>& cost)
{
    QString text;
    bool missing = false;
    // Looks for the first cost line for this material. No computed cost or no material leaves the
    // text empty and clears the warning style.
    if (cost && m_materialId) {
        for (const RsCostLine& line : cost->lines) {
            if (line.materialId != *m_materialId)
                continue;
            // A matched line whose cost has no value shows a no-cost text in the warning colour
            // instead of an amount.
            missing = !line.cost.has_value();
            text = missing ? QStringLiteral("بلا تكلفة") : rsMoney(line.cost);
            break;
        }
    }
    m_cost->setText(text);
    m_cost->setStyleSheet(missing ? QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::warning).name())
                                  : QString());
}

std::optional<LocalRsMaterial> RsRecipeLineRow::material() const
{
    // Gives a copy only while the id is in the current list; an unlisted id counts as no material.
    const LocalRsMaterial* found = m_materialId ? rsFindMaterial(m_materials, *m_materialId) : nullptr;
    return found ? std::optional(*found) : std::nullopt;
}

void RsRecipeLineRow::showMaterials()
{
    rsShowMaterials(m_material, m_materials, m_materialId);
}

void RsRecipeLineRow::showUnits()
{
    const std::optional<LocalRsMaterial> chosen = material();
    // Signals are blocked so that re-offering the units does not emit unitChanged, and through it
    // changed().
    const QSignalBlocker blocker(m_unit);
    m_unit->offer(rsEntryUnitsFor(chosen ? std::optional(chosen->baseUnit) : std::nullopt));
    // A reader going from line to line hears which ingredient the × takes
    // away ("حذف المكوّن: دقيق"), as an order line's buttons say their
    // product; named anew only when that changes, since each naming is
    // told to a listening reader.
    const QString name = chosen ? chosen->name : QString();
    // m_removeNamedFor starts empty, so the first call always names the button, even when there is
    // no material yet.
    if (m_removeNamedFor != name) {
        nameButtonsForRow(m_remove, name);
        m_removeNamedFor = name;
    }
}

} // namespace norvelle
