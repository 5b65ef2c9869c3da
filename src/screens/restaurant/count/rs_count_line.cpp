#include "screens/restaurant/count/rs_count_line.h"

#include "services/stock/rs_units.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/elided_label.h"
#include "ui/form_row.h"
#include "ui/number_field.h"
#include "ui/plain_label.h"
#include "ui/responsive_row.h"

#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

// Below this a difference is rounding, not stock.
constexpr double kRsCountTolerance = 1e-9;
// Side by side from this width of the line, the name beside the entry.
constexpr int kRsCountLineOneRowFrom = 560;

// Counted in the bigger unit of the family by default: kilograms of flour,
// litres of oil.
QString defaultCountUnit(const QString& baseUnit)
{
    if (baseUnit == RsUnits::grams)
        return RsUnits::kilograms;
    if (baseUnit == RsUnits::millilitres)
        return RsUnits::litres;
    return RsUnits::piece;
}

} // namespace

RsCountLine::RsCountLine(LocalRsMaterial material, double theoreticalQty, QWidget* parent)
    : QWidget(parent),
      m_material(std::move(material)),
      m_theoretical(theoreticalQty),
      m_actual(new NumberField),
      m_actualRow(new FormRow(QStringLiteral("الفعلي"), m_actual)),
      m_unit(new QComboBox),
      m_difference(plainLabel({}, ThemeRole::strongText))
{
    const QStringList units = RsUnits::unitsFor(m_material.baseUnit);
    m_unit->addItems(units.isEmpty() ? RsUnits::entryUnits() : units);
    const int preferred = m_unit->findText(defaultCountUnit(m_material.baseUnit));
    m_unit->setCurrentIndex(preferred >= 0 ? preferred : 0);
    m_unit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_unit->setAccessibleName(QStringLiteral("وحدة الإدخال"));
    m_actual->setMinimumWidth(80);
    m_difference->setMinimumWidth(90);
    m_difference->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);

    auto* name = new ElidedLabel(m_material.name);
    name->setProperty(ThemeProperty::role, ThemeRole::strongText);
    auto* identity = new QWidget;
    auto* identityLayout = new QVBoxLayout(identity);
    identityLayout->setContentsMargins(0, 0, 0, 0);
    identityLayout->setSpacing(ThemeSize::fieldSpacing);
    identityLayout->addWidget(name);
    identityLayout->addWidget(plainLabel(QStringLiteral("نظري: ") + QChar(0x2066) +
                                             RsUnits::display(m_material.baseUnit, m_theoretical) + QChar(0x2069),
                                         ThemeRole::mutedText));

    auto* entry = new QWidget;
    auto* entryLayout = new QHBoxLayout(entry);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->addWidget(m_actualRow, 1);
    entryLayout->addWidget(m_unit, 0, Qt::AlignBottom);
    entryLayout->addWidget(m_difference, 0, Qt::AlignBottom);

    auto* row = new ResponsiveRow(kRsCountLineOneRowFrom);
    row->addWidget(identity, 1);
    row->addWidget(entry, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(row);

    connect(m_actual, &QLineEdit::textChanged, this, &RsCountLine::showDifference);
    // The typed text stays and is read in the new unit.
    connect(m_unit, &QComboBox::currentIndexChanged, this, &RsCountLine::showDifference);
    showDifference();
}

std::optional<double> RsCountLine::counted() const
{
    const std::optional<double> typed = m_actual->value();
    if (!typed)
        return std::nullopt;
    return *typed * RsUnits::factor(m_unit->currentText());
}

void RsCountLine::showDifference()
{
    const std::optional<double> actual = counted();
    // A quantity that cannot be counted (below zero, beyond any number) has
    // no difference to show: the field says what is wrong instead.
    const bool refused = actual && (!std::isfinite(*actual) || *actual < 0);
    m_actualRow->setError(refused ? std::optional(QStringLiteral("كمية غير صالحة")) : std::nullopt);
    if (!actual || refused) {
        m_difference->clear();
        return;
    }
    const double difference = *actual - m_theoretical;
    QRgb colour = AppColors::mutedText;
    if (std::abs(difference) >= kRsCountTolerance)
        colour = difference > 0 ? AppColors::warning : AppColors::error;
    m_difference->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    // Kept left to right, so the sign stays in front of the number.
    m_difference->setText(QChar(0x2066) + (difference >= 0 ? QStringLiteral("+") : QString()) +
                          RsUnits::display(m_material.baseUnit, difference) + QChar(0x2069));
}

} // namespace norvelle
