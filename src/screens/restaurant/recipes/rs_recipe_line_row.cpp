#include "screens/restaurant/recipes/rs_recipe_line_row.h"

#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_material_list.h"
#include "screens/restaurant/common/rs_number_rule.h"
#include "screens/restaurant/common/rs_unit_box.h"
#include "services/stock/rs_units.h"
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
#include <QSignalBlocker>
#include <QToolButton>

namespace norvelle {

RsRecipeLineRow::RsRecipeLineRow(QWidget* parent)
    : QWidget(parent),
      m_material(new QComboBox),
      m_quantity(new NumberField),
      m_unit(new RsUnitBox(RsUnits::grams)),
      m_waste(new NumberField),
      m_cost(plainLabel({}, ThemeRole::mutedText)),
      m_remove(makeIconButton(IconGlyph::Close, QStringLiteral("حذف المكوّن")))
{
    m_material->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_material->setMinimumContentsLength(8);
    m_material->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_waste->setText(QStringLiteral("0"));
    m_remove->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error),
                                  QColor::fromRgba(AppColors::raised)));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ThemeSize::cardSpacing / 2);
    grid->setVerticalSpacing(ThemeSize::fieldSpacing);
    grid->addWidget(new FormRow(QStringLiteral("المادة"), m_material), 0, 0, 1, 3);
    grid->addWidget(m_cost, 0, 3, Qt::AlignBottom);
    grid->addWidget(m_remove, 0, 4, Qt::AlignBottom);
    auto* quantityRow = new FormRow(QStringLiteral("الكمية"), m_quantity);
    auto* wasteRow = new FormRow(QStringLiteral("هدر %"), m_waste);
    rsCheckAsTyped(quantityRow, m_quantity, rsNumberRule());
    rsCheckAsTyped(wasteRow, m_waste, rsNumberRule());
    grid->addWidget(quantityRow, 1, 0, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("الوحدة"), m_unit), 1, 1, Qt::AlignTop);
    grid->addWidget(wasteRow, 1, 2, 1, 3, Qt::AlignTop);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 2);

    connect(m_material, &QComboBox::activated, this, [this](int index) {
        m_materialId = m_material->itemData(index).toString();
        showUnits();
        Q_EMIT changed();
    });
    connect(m_unit, &RsUnitBox::unitChanged, this, &RsRecipeLineRow::changed);
    connect(m_quantity, &QLineEdit::textEdited, this, &RsRecipeLineRow::changed);
    connect(m_waste, &QLineEdit::textEdited, this, &RsRecipeLineRow::changed);
    connect(m_remove, &QToolButton::clicked, this, &RsRecipeLineRow::removeClicked);
    showUnits();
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
    m_quantity->setText(formatReal(item.quantity / RsUnits::factor(item.unit)));
    m_waste->setText(formatReal(item.wastePercent));
}

std::optional<RsRecipeLineInput> RsRecipeLineRow::input() const
{
    const std::optional<LocalRsMaterial> chosen = material();
    const double typed = parseDecimal(m_quantity->text()).value_or(0.0);
    if (!chosen || !(typed > 0))
        return std::nullopt;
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
    if (cost && m_materialId) {
        for (const RsCostLine& line : cost->lines) {
            if (line.materialId != *m_materialId)
                continue;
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
    const QSignalBlocker blocker(m_unit);
    m_unit->offer(rsEntryUnitsFor(chosen ? std::optional(chosen->baseUnit) : std::nullopt));
}

} // namespace norvelle
