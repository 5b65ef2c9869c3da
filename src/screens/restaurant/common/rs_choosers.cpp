#include "screens/restaurant/common/rs_choosers.h"

#include "providers/app_providers.h"
#include "ui/form_row.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Keeps the drop-down's entries those of the provider's rows; none while they
// load or when they failed.
template <typename Row>
LiveTableModel<Row>* followChoiceRows(ProviderGraph& providers, Provider<LiveList<Row>>& list, QWidget* owner,
                                      std::function<void(std::vector<std::pair<QString, QString>>)> show)
{
    auto* rows = new LiveTableModel<Row>({{QString(), [](const Row& row) { return row.name; }}}, owner);
    QObject::connect(rows, &LiveTableModelBase::stateChanged, owner, [rows, show] {
        std::vector<std::pair<QString, QString>> entries;
        if (rows->state() == LiveTableModelBase::State::Ready) {
            for (const Row& row : rows->rows())
                entries.emplace_back(row.name, row.id);
        }
        show(std::move(entries));
    });
    rows->follow(providers.scope, list);
    return rows;
}

// How many characters of a product's name the product chooser shows.
constexpr int kRsProductNameShown = 28;

QString elidedProductName(const QString& name)
{
    return name.size() <= kRsProductNameShown ? name : name.left(kRsProductNameShown - 1) + QChar(0x2026);
}

} // namespace

RsListDropdown::RsListDropdown(const QString& label, std::optional<QString> allText, QWidget* parent)
    : QWidget(parent), m_allText(std::move(allText)), m_combo(new QComboBox)
{
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(8);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FormRow(label, m_combo));
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_combo->itemData(index);
        m_chosen = id.isValid() ? std::optional(id.toString()) : std::nullopt;
        Q_EMIT changed(m_chosen);
    });
    setEntries({});
}

void RsListDropdown::setChosenId(const std::optional<QString>& id)
{
    m_chosen = id;
    showChosen();
}

void RsListDropdown::setEntries(std::vector<std::pair<QString, QString>> entries)
{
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
    const int row = m_chosen ? m_combo->findData(*m_chosen) : -1;
    // A row that is not (or no longer) listed shows as no choice.
    m_combo->setCurrentIndex(row >= 0 ? row : (m_allText ? 0 : -1));
}

RsWarehouseDropdown::RsWarehouseDropdown(ProviderGraph& providers, const QString& label, bool offerAll,
                                         QWidget* parent)
    : RsListDropdown(label, offerAll ? std::optional(QStringLiteral("كل المخازن")) : std::nullopt, parent),
      m_rows(followChoiceRows<LocalRsWarehouse>(providers, providers.rsWarehouses, this,
                                                [this](auto entries) { setEntries(std::move(entries)); }))
{
}

RsMaterialDropdown::RsMaterialDropdown(ProviderGraph& providers, bool offerAll, QWidget* parent)
    : RsListDropdown(QStringLiteral("المادة"), offerAll ? std::optional(QStringLiteral("كل المواد")) : std::nullopt,
                     parent),
      m_rows(followChoiceRows<LocalRsMaterial>(providers, providers.rsMaterials, this,
                                               [this](auto entries) { setEntries(std::move(entries)); }))
{
}

RsProductDropdown::RsProductDropdown(ProviderGraph& providers, QWidget* parent)
    : RsListDropdown(QStringLiteral("المنتج"), QStringLiteral("كل المنتجات"), parent),
      m_rows(followChoiceRows<LocalProduct>(providers, providers.products, this, [this](auto entries) {
          for (auto& entry : entries)
              entry.first = elidedProductName(entry.first);
          setEntries(std::move(entries));
      }))
{
}

} // namespace norvelle
