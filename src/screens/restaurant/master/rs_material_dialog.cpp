/*
 * Holds the form that creates or edits a stock material: text fields, a base unit choice, package
 * and stock-limit numbers and an optional default supplier. A new material starts from defaults: a
 * package of 1000, limits of 0 and the unit g. An edit starts every field from its stored value.
 * Changing the base unit relabels the three quantity rows, and trySave accepts only once the
 * form's rules pass. input reads the fields back into an RsMaterialInput, and ask runs the dialog
 * and yields that input, or nothing when cancelled.
 */
#include "screens/restaurant/master/rs_material_dialog.h"

#include "screens/restaurant/common/rs_number_rule.h"
#include "ui/app_theme.h"
#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/form_row.h"
#include "ui/number_field.h"
#include "util/decimal_parse.h"
#include "util/real_text.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

const QString kRsBadNumber = QStringLiteral("رقم غير صالح");

// The base units a material is kept in, as the choice shows them.
const std::pair<const char*, const char*> kRsBaseUnitChoices[] = {
    {"جرام (g)", "g"},
    {"مليلتر (ml)", "ml"},
    {"قطعة (piece)", "piece"},
};

// A package holds some of the material: an empty, unreadable, zero or
// negative quantity is refused.
std::optional<QString> packageQuantityRule(const QString& text)
{
    const std::optional<double> quantity = parseDecimal(text);
    // Both unreadable text and 0 fail: "0.5" passes, while "-1" and "" do not.
    return quantity && *quantity > 0 ? std::nullopt : std::optional(kRsBadNumber);
}

// The entry unit a new material is bought in, by its base unit.
QString purchaseUnitFor(const QString& baseUnit)
{
    // A gram material is bought in kg and a millilitre one in L; any other base unit, piece or one
    // kept from older data, is bought by the piece.
    if (baseUnit == QLatin1String("g"))
        return QStringLiteral("kg");
    if (baseUnit == QLatin1String("ml"))
        return QStringLiteral("L");
    return QStringLiteral("piece");
}

std::optional<QString> materialTextOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank or whitespace-only text is stored as none rather than as an empty string.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// The labels of the three fields kept in the base unit, which they name.
QString packageQuantityLabel(const QString& unit)
{
    return QStringLiteral("كمية العبوة (%1) *").arg(unit);
}

QString minimumStockLabel(const QString& unit)
{
    return QStringLiteral("الحد الأدنى (%1)").arg(unit);
}

QString reorderLevelLabel(const QString& unit)
{
    return QStringLiteral("حد إعادة الطلب (%1)").arg(unit);
}

QString storedBaseUnit(const std::optional<LocalRsMaterial>& material)
{
    // A new material starts in grams, the first of the base unit choices.
    return material ? material->baseUnit : QStringLiteral("g");
}

QLineEdit* materialTextField(const std::optional<QString>& text)
{
    return new QLineEdit(text.value_or(QString()));
}

NumberField* materialNumberField(const QString& text)
{
    auto* field = new NumberField;
    field->setText(text);
    return field;
}

} // namespace

// A new material starts with a package of 1000 base units, an empty package price and limits of 0.
// An edit also shows an absent package price as an empty field.
RsMaterialDialog::RsMaterialDialog(QWidget* parent, const std::optional<LocalRsMaterial>& material,
                                   std::vector<LocalRsSupplier> suppliers)
    : AppDialog(parent, material ? QStringLiteral("تعديل مادة") : QStringLiteral("مادة جديدة"),
                Dismissal::OutsideTapOrEsc),
      m_material(material),
      m_suppliers(std::move(suppliers)),
      m_name(materialTextField(material ? std::optional(material->name) : std::nullopt)),
      m_sku(materialTextField(material ? material->sku : std::nullopt)),
      m_category(materialTextField(material ? material->category : std::nullopt)),
      m_baseUnit(new QComboBox),
      m_packageQuantity(materialNumberField(formatReal(material ? material->packageQuantity : 1000.0))),
      m_packagePrice(materialNumberField(material && material->packagePrice ? formatReal(*material->packagePrice) : QString())),
      m_minimumStock(materialNumberField(formatReal(material ? material->minimumStock : 0.0))),
      m_reorderLevel(materialNumberField(formatReal(material ? material->reorderLevel : 0.0))),
      m_supplier(new QComboBox),
      m_nameRow(new FormRow(QStringLiteral("اسم المادة *"), m_name)),
      m_packageQuantityRow(new FormRow(packageQuantityLabel(storedBaseUnit(material)), m_packageQuantity)),
      m_minimumStockRow(new FormRow(minimumStockLabel(storedBaseUnit(material)), m_minimumStock)),
      m_reorderLevelRow(new FormRow(reorderLevelLabel(storedBaseUnit(material)), m_reorderLevel)),
      m_form(new Form(this))
{
    panel()->setMaximumWidth(ThemeSize::wideDialogWidth);

    for (const auto& [label, code] : kRsBaseUnitChoices)
        m_baseUnit->addItem(QString::fromUtf8(label), QString::fromLatin1(code));
    const QString stored = storedBaseUnit(material);
    // A stored unit outside the three choices is added as its own entry under its code, so the
    // findData just below always finds the stored unit.
    if (m_baseUnit->findData(stored) < 0)
        m_baseUnit->addItem(stored, stored); // a unit of older data stays as it is unless changed
    m_baseUnit->setCurrentIndex(m_baseUnit->findData(stored));

    // This first entry carries no data, which input reads as no supplier.
    m_supplier->addItem(QStringLiteral("— بدون —"));
    for (const LocalRsSupplier& supplier : m_suppliers)
        m_supplier->addItem(supplier.name, supplier.id);
    const int storedSupplier = material && material->supplierId ? m_supplier->findData(*material->supplierId) : -1;
    // A material with no supplier, or with one not among the choices, selects the blank entry.
    m_supplier->setCurrentIndex(storedSupplier < 0 ? 0 : storedSupplier);
    for (QComboBox* box : {m_baseUnit, m_supplier}) {
        box->setMinimumContentsLength(6);
    }
    // Only the supplier box is held to the minimum length, so a long supplier name does not widen
    // the dialog.
    m_supplier->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ThemeSize::cardSpacing);
    grid->setVerticalSpacing(ThemeSize::cardSpacing);
    grid->addWidget(m_nameRow, 0, 0, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("SKU"), m_sku), 0, 1, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("التصنيف"), m_category), 1, 0, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("الوحدة الأساسية"), m_baseUnit), 1, 1, Qt::AlignTop);
    grid->addWidget(m_packageQuantityRow, 2, 0, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("سعر العبوة"), m_packagePrice), 2, 1, Qt::AlignTop);
    grid->addWidget(m_minimumStockRow, 3, 0, Qt::AlignTop);
    grid->addWidget(m_reorderLevelRow, 3, 1, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("المورد الافتراضي"), m_supplier), 4, 0, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    body()->addLayout(grid);
    // Sets the three unit labels from the selected entry; the change signal is connected further
    // down, so this first pass is made by hand.
    showBaseUnit();

    m_form->addRow(m_nameRow, m_name, FieldRules::required());
    // The package quantity must pass both its own positive rule and the general number rule.
    m_form->addRow(m_packageQuantityRow, m_packageQuantity, FieldRules::allOf({packageQuantityRule, rsNumberRule()}));
    // The limits are checked only by rsNumberRule; an empty one reads as 0 in input.
    m_form->addRow(m_minimumStockRow, m_minimumStock, rsNumberRule());
    m_form->addRow(m_reorderLevelRow, m_reorderLevel, rsNumberRule());

    QPushButton* cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_save = addButton(QStringLiteral("حفظ"), ButtonKind::Filled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RsMaterialDialog::trySave);
    connect(m_baseUnit, &QComboBox::currentIndexChanged, this, &RsMaterialDialog::showBaseUnit);
    // activated fires only on a user's pick, not on the setCurrentIndex above, so a supplier set
    // by code never counts as chosen.
    connect(m_supplier, &QComboBox::activated, this, [this] { m_supplierTouched = true; });
    m_name->setFocus();
}

QString RsMaterialDialog::baseUnit() const
{
    // Returns the code kept as item data, such as "g", not the text shown for the entry.
    return m_baseUnit->currentData().toString();
}

void RsMaterialDialog::showBaseUnit()
{
    const QString unit = baseUnit();
    m_packageQuantityRow->label()->setText(packageQuantityLabel(unit));
    m_minimumStockRow->label()->setText(minimumStockLabel(unit));
    m_reorderLevelRow->label()->setText(reorderLevelLabel(unit));
}

void RsMaterialDialog::trySave()
{
    // When any rule fails, the dialog stays open.
    if (m_form->validate())
        accept();
}

RsMaterialInput RsMaterialDialog::input() const
{
    RsMaterialInput input;
    if (m_material)
        input.id = m_material->id;
    // Unlike the SKU and the category, the name is kept as typed, without trimming.
    input.name = m_name->text();
    input.sku = materialTextOrNone(m_sku->text());
    input.category = materialTextOrNone(m_category->text());
    input.baseUnit = baseUnit();
    // An edit keeps the unit the material is bought in, whatever happens to its base unit.
    input.purchaseUnit = m_material ? m_material->purchaseUnit : purchaseUnitFor(input.baseUnit);
    // The form has already refused an empty package quantity, so the 0 here is only a fallback.
    input.packageQuantity = m_packageQuantity->value().value_or(0.0);
    // An empty package price stays none rather than becoming 0.
    input.packagePrice = m_packagePrice->value();
    input.minimumStock = m_minimumStock->value().value_or(0.0);
    input.reorderLevel = m_reorderLevel->value().value_or(0.0);
    if (m_supplierTouched) {
        const QVariant chosen = m_supplier->currentData();
        // The blank first entry carries no data, so choosing it clears the supplier.
        input.supplierId = chosen.isValid() ? std::optional(chosen.toString()) : std::nullopt;
    } else if (m_material) {
        // A supplier switched off since is not among the choices, yet stays the material's.
        input.supplierId = m_material->supplierId;
    }
    return input;
}

QCoro::Task<std::optional<RsMaterialInput>> RsMaterialDialog::ask(QWidget* parent,
                                                                   std::optional<LocalRsMaterial> material,
                                                                   std::vector<LocalRsSupplier> suppliers)
{
    auto* dialog = new RsMaterialDialog(parent, material, std::move(suppliers));
    // Read while the dialog still exists; it is gone when the wait is over.
    auto answer = std::make_shared<std::optional<RsMaterialInput>>();
    // The dialog is the connection's context, so the slot cannot run once the dialog is destroyed.
    connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->input(); });
    const int result = co_await runDialog(dialog);
    // Any result other than Accepted, such as Esc or a tap outside, yields none.
    co_return result == QDialog::Accepted ? *answer : std::nullopt;
}

} // namespace norvelle
