/*
 * Builds and keeps one editable line of a purchase invoice: material, quantity, unit, line price
 * and a remove button. setMaterials fills the material list; each line resolves its material by id
 * against that list every time it is needed, so a material dropped from the list stops counting at
 * once. Each user edit refreshes the unit choices where they depend on the material, then the
 * per-base-unit cost hint, then emits changed() for the owner to recompute totals. arrange()
 * regrids the same six widgets between one row and two as the width crosses 480 pixels.
 */
#include "screens/restaurant/purchases/rs_purchase_line_row.h"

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

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace norvelle {

namespace {

const QString kRsPackageLabel = QStringLiteral("عبوة");

// The units of a purchase line: the package first, then those of the
// material's base unit (all six while the line has no material).
std::vector<RsUnitBox::Entry> purchaseUnitEntries(const std::optional<LocalRsMaterial>& material)
{
    // The package entry leads and carries RsUnits::package as its value. Each base unit after it
    // uses its own text as both label and value.
    std::vector<RsUnitBox::Entry> entries{{kRsPackageLabel, RsUnits::package}};
    for (const QString& unit : rsEntryUnitsFor(material ? std::optional(material->baseUnit) : std::nullopt))
        entries.emplace_back(unit, unit);
    return entries;
}

// Side by side, the material, quantity, unit, price and × need some 440
// pixels at their least: from this width a line is one row.
constexpr int kPurchaseLineOneRowFrom = 480;

// Empty and unreadable text both give 0, so callers cannot tell a blank field from a typed "0".
double typedOrZero(const NumberField* field)
{
    return parseDecimal(field->text()).value_or(0.0);
}

} // namespace

RsPurchaseLineRow::RsPurchaseLineRow(QWidget* parent)
    : QWidget(parent),
      m_material(new QComboBox),
      m_quantity(new NumberField),
      m_unit(new RsUnitBox(RsUnits::package)),
      m_total(new NumberField),
      m_hint(plainLabel({}, ThemeRole::mutedText)),
      m_remove(makeIconButton(IconGlyph::Close, QStringLiteral("حذف البند"))),
      m_materialRow(new FormRow(QStringLiteral("المادة"), m_material)),
      m_quantityRow(new FormRow(QStringLiteral("الكمية"), m_quantity)),
      m_unitRow(new FormRow(QStringLiteral("الوحدة"), m_unit)),
      m_totalRow(new FormRow(QStringLiteral("إجمالي السعر"), m_total)),
      m_grid(new QGridLayout(this))
{
    // The combo box asks for room for about eight characters and otherwise expands, so the grid's
    // column stretch decides its width.
    m_material->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_material->setMinimumContentsLength(8);
    m_material->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A new line starts at quantity 1, so only the material and the price still need typing.
    m_quantity->setText(QStringLiteral("1"));
    m_remove->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error),
                                  QColor::fromRgba(AppColors::raised)));

    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(ThemeSize::cardSpacing / 2);
    m_grid->setVerticalSpacing(ThemeSize::fieldSpacing);
    // The grid is empty at this point, so arrange() places the widgets whatever the starting width
    // is.
    arrange();

    rsCheckAsTyped(m_quantityRow, m_quantity, rsNumberRule());
    rsCheckAsTyped(m_totalRow, m_total, rsNumberRule());

    // activated fires only on a user's choice. The units are refreshed before the hint because
    // their offer depends on the material's base unit, and the hint reads the selected unit.
    connect(m_material, &QComboBox::activated, this, [this](int index) {
        m_materialId = m_material->itemData(index).toString();
        showUnits();
        showHint();
        Q_EMIT changed();
    });
    connect(m_unit, &RsUnitBox::unitChanged, this, [this] {
        showHint();
        Q_EMIT changed();
    });
    for (NumberField* field : {m_quantity, m_total}) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            showHint();
            Q_EMIT changed();
        });
    }
    connect(m_remove, &QToolButton::clicked, this, &RsPurchaseLineRow::removeClicked);
    showUnits();
    showHint();
}

void RsPurchaseLineRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void RsPurchaseLineRow::arrange()
{
    const bool oneRow = width() >= kPurchaseLineOneRowFrom;
    // Rebuilds only on the first call or when the mode flips, not on every resize.
    if (m_grid->count() > 0 && oneRow == m_oneRow)
        return;
    m_oneRow = oneRow;
    // removeWidget leaves each widget parented to this row, so the same six widgets are reused.
    // The stretch of all five columns is reset so that values from the other mode do not linger.
    for (QWidget* part : {static_cast<QWidget*>(m_materialRow), static_cast<QWidget*>(m_quantityRow),
                          static_cast<QWidget*>(m_unitRow), static_cast<QWidget*>(m_totalRow),
                          static_cast<QWidget*>(m_hint), static_cast<QWidget*>(m_remove)})
        m_grid->removeWidget(part);
    for (int column = 0; column < 5; ++column)
        m_grid->setColumnStretch(column, 0);
    if (oneRow) {
        // The per-unit cost under the price it is worked out from.
        m_grid->addWidget(m_materialRow, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_quantityRow, 0, 1, Qt::AlignTop);
        m_grid->addWidget(m_unitRow, 0, 2, Qt::AlignTop);
        m_grid->addWidget(m_totalRow, 0, 3, Qt::AlignTop);
        m_grid->addWidget(m_remove, 0, 4, Qt::AlignBottom);
        m_grid->addWidget(m_hint, 1, 3, Qt::AlignTop);
        m_grid->setColumnStretch(0, 3);
        m_grid->setColumnStretch(1, 2);
        m_grid->setColumnStretch(2, 2);
        m_grid->setColumnStretch(3, 3);
        return;
    }
    // The material with the line's ×, the figures under them.
    m_grid->addWidget(m_materialRow, 0, 0, 1, 3);
    m_grid->addWidget(m_remove, 0, 3, Qt::AlignBottom);
    m_grid->addWidget(m_quantityRow, 1, 0, Qt::AlignTop);
    m_grid->addWidget(m_unitRow, 1, 1, Qt::AlignTop);
    m_grid->addWidget(m_totalRow, 1, 2, 1, 2, Qt::AlignTop);
    m_grid->addWidget(m_hint, 2, 2, 1, 2, Qt::AlignTop);
    m_grid->setColumnStretch(0, 2);
    m_grid->setColumnStretch(1, 2);
    m_grid->setColumnStretch(2, 3);
}

void RsPurchaseLineRow::setMaterials(const std::vector<LocalRsMaterial>& materials)
{
    // After a new list arrives, a material id that is no longer listed resolves to nothing. The
    // units then go back to the full set and the hint disappears.
    m_materials = materials;
    showMaterials();
    showUnits();
    showHint();
}

QString RsPurchaseLineRow::unit() const
{
    return m_unit->unit();
}

double RsPurchaseLineRow::quantity() const
{
    return typedOrZero(m_quantity);
}

double RsPurchaseLineRow::lineTotal() const
{
    return typedOrZero(m_total);
}

bool RsPurchaseLineRow::refused() const
{
    const FieldRule rule = rsNumberRule();
    // Either field being refused is enough to suppress the hint.
    return rsRefuses(rule, m_quantity) || rsRefuses(rule, m_total);
}

void RsPurchaseLineRow::setRemovable(bool removable)
{
    m_remove->setEnabled(removable);
}

void RsPurchaseLineRow::setNumber(int number)
{
    const QString line = QStringLiteral("، البند ") + QString::number(number);
    m_material->setAccessibleName(QStringLiteral("المادة") + line);
    m_quantity->setAccessibleName(QStringLiteral("الكمية") + line);
    m_unit->setAccessibleName(QStringLiteral("الوحدة") + line);
    m_total->setAccessibleName(QStringLiteral("إجمالي السعر") + line);
    m_remove->setAccessibleName(QStringLiteral("حذف البند ") + QString::number(number));
}

std::optional<LocalRsMaterial> RsPurchaseLineRow::material() const
{
    // This is null when nothing has been chosen yet or when the chosen id is missing from the
    // current list.
    const LocalRsMaterial* found = m_materialId ? rsFindMaterial(m_materials, *m_materialId) : nullptr;
    return found ? std::optional(*found) : std::nullopt;
}

void RsPurchaseLineRow::showMaterials()
{
    // No empty entry: a line without a material (or whose material was
    // switched off) shows no choice.
    rsShowMaterials(m_material, m_materials, m_materialId);
}

void RsPurchaseLineRow::showUnits()
{
    m_unit->offer(purchaseUnitEntries(material()), RsUnits::package);
}

void RsPurchaseLineRow::showHint()
{
    const std::optional<LocalRsMaterial> chosen = material();
    const double typed = quantity();
    const double total = lineTotal();
    QString hint;
    // The hint needs a material, a quantity and a price above 0, and neither field refused.
    if (chosen && typed > 0 && total > 0 && !refused()) {
        // A package counts as the material's packageQuantity base units; any other unit uses
        // RsUnits::factor. Example: 2 packages of 500 g priced 25 give a base of 1000 and a hint
        // of "0.0250/g".
        const double perUnit = unit() == RsUnits::package ? chosen->packageQuantity : RsUnits::factor(unit());
        const double base = typed * perUnit;
        // This guard avoids a division by zero when the package quantity or factor is 0.
        if (base > 0) {
            // Left to right inside the page: "0.0250/g".
            hint = QChar(0x2066) + QString::number(total / base, 'f', 4) + QLatin1Char('/') + chosen->baseUnit +
                   QChar(0x2069);
        }
    }
    m_hint->setText(hint);
    // The label is hidden whenever there is no hint, so an empty label is never shown under the
    // price.
    m_hint->setVisible(!hint.isEmpty());
}

} // namespace norvelle
