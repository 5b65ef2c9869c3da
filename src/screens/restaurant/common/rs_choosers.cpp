/*
 * Drop-downs over the tenant's stock lists. RsListDropdown owns a combo box and the chosen id.
 * setEntries refills the combo and showChosen re-selects the chosen id, both with signals blocked,
 * so only a user's activation updates the choice and emits changed. Each subclass follows its list
 * with rsFollowRows and turns every delivered row set into (name, id) entries, so a reload keeps
 * the choice while its row is still listed.
 */
#include "screens/restaurant/common/rs_choosers.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "screens/restaurant/common/rs_material_list.h"
#include "ui/form_row.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The drop-down's entries of the list's rows, as (name, id).
template <typename Row>
std::vector<std::pair<QString, QString>> choiceEntries(const std::vector<Row>& rows)
{
    // Each row's name and id, in the list's order; Row must have name and id fields.
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(rows.size());
    for (const Row& row : rows)
        entries.emplace_back(row.name, row.id);
    return entries;
}

// How many characters of a product's name the product chooser shows.
constexpr int kRsProductNameShown = 28;

QString elidedProductName(const QString& name)
{
    // Names of 28 characters or fewer stay whole. A 40-character name becomes its first 27
    // characters plus an ellipsis, 28 in all.
    return name.size() <= kRsProductNameShown ? name : name.left(kRsProductNameShown - 1) + QChar(0x2026);
}

} // namespace

RsListDropdown::RsListDropdown(const QString& label, std::optional<QString> allText, QWidget* parent)
    : QWidget(parent), m_allText(std::move(allText)), m_combo(new QComboBox)
{
    // Sized for at least eight characters rather than its longest entry, and stretched across its
    // row.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FormRow(label, m_combo));
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // The "all" entry is added without data, so its invalid QVariant maps to no id.
        const QVariant id = m_combo->itemData(index);
        m_chosen = id.isValid() ? std::optional(id.toString()) : std::nullopt;
        Q_EMIT changed(m_chosen);
    });
    // Before any rows arrive, the combo holds only the "all" entry, if offered.
    setEntries({});
}

void RsListDropdown::setChosenId(const std::optional<QString>& id)
{
    // Only the display follows; changed is not emitted for an id set in code, since showChosen
    // blocks the combo's signals.
    m_chosen = id;
    showChosen();
}

void RsListDropdown::setEntries(std::vector<std::pair<QString, QString>> entries)
{
    // Blocked so that clearing and refilling fire no combo signals.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    if (m_allText)
        m_combo->addItem(*m_allText);
    for (const auto& [name, id] : entries)
        m_combo->addItem(name, id);
    showChosen();
}

void RsListDropdown::showChosen()
{
    const QSignalBlocker blocker(m_combo);
    // findData gives -1 with no chosen id or one not listed. m_chosen itself is kept, so the
    // choice shows again if its row returns to the list.
    const int row = m_chosen ? m_combo->findData(*m_chosen) : -1;
    // A row that is not (or no longer) listed shows as no choice.
    m_combo->setCurrentIndex(row >= 0 ? row : (m_allText ? 0 : -1));
}

// offerAll decides whether the leading "all" entry exists; the label is the caller's.
RsWarehouseDropdown::RsWarehouseDropdown(ProviderGraph& providers, const QString& label, bool offerAll,
                                         QWidget* parent)
    : RsListDropdown(label, offerAll ? std::optional(QStringLiteral("كل المخازن")) : std::nullopt, parent),
      m_rows(rsFollowRows<LocalRsWarehouse>(providers, providers.rsWarehouses, this,
                                            [this](const auto& rows) { setEntries(choiceEntries(rows)); }))
{
}

RsMaterialDropdown::RsMaterialDropdown(ProviderGraph& providers, bool offerAll, QWidget* parent)
    : RsListDropdown(QStringLiteral("المادة"), offerAll ? std::optional(QStringLiteral("كل المواد")) : std::nullopt,
                     parent),
      m_rows(rsFollowRows<LocalRsMaterial>(providers, providers.rsMaterials, this,
                                           [this](const auto& rows) { setEntries(choiceEntries(rows)); }))
{
}

// Always offers the "all" entry, and shortens each name before it reaches the combo.
RsProductDropdown::RsProductDropdown(ProviderGraph& providers, QWidget* parent)
    : RsListDropdown(QStringLiteral("المنتج"), QStringLiteral("كل المنتجات"), parent),
      m_rows(rsFollowRows<LocalProduct>(providers, providers.products, this, [this](const auto& rows) {
          auto entries = choiceEntries(rows);
          for (auto& entry : entries)
              entry.first = elidedProductName(entry.first);
          setEntries(std::move(entries));
      }))
{
}

std::optional<LocalRsMaterial> RsMaterialDropdown::chosenMaterial() const
{
    // No row while nothing is chosen, or while the list is not Ready even if an id is set.
    if (!chosenId() || m_rows->state() != LiveTableModelBase::State::Ready)
        return std::nullopt;
    // The found row is copied into the optional, so the caller holds no pointer into the model's
    // rows.
    const LocalRsMaterial* found = rsFindMaterial(m_rows->rows(), *chosenId());
    return found ? std::optional(*found) : std::nullopt;
}

} // namespace norvelle
