/*
 * Shows the items of one purchase invoice as a read-only column of entries, with a divider between
 * each pair of neighbours. The static present() builds the dialog from a caller's items and
 * material map and waits on runDialog. Each entry is built on its own from one item and the map,
 * so entries share no state beyond that lookup table.
 */
#include "screens/restaurant/purchases/rs_purchase_items_dialog.h"

#include "screens/restaurant/common/rs_format.h"
#include "ui/app_theme.h"
#include "ui/plain_label.h"
#include "util/real_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Looks the item's material up by id. When it is not in the map, the name shows "؟" and the base
// unit falls back to "g", so the converted quantity is still formatted as a mass. The name and
// amounts stack in column 0, which takes all the stretch, and the cost spans both rows in column 1
// at the trailing edge.
QWidget* purchaseItemEntry(const LocalRsPurchaseItem& item, const QHash<QString, LocalRsMaterial>& materials)
{
    const auto material = materials.constFind(item.materialId);
    const bool known = material != materials.cend();
    const QString baseUnit = known ? material->baseUnit : QStringLiteral("g");
    auto* entry = new QWidget;
    auto* grid = new QGridLayout(entry);
    grid->setContentsMargins(0, 6, 0, 6);
    grid->setVerticalSpacing(2);
    QLabel* name = wrappedLabel(known ? material->name : QStringLiteral("؟"), ThemeRole::strongText);
    // Read left to right: "2.0 package = 2 kg".
    QLabel* amounts = wrappedLabel(QChar(0x2066) + formatReal(item.enteredQuantity) + QLatin1Char(' ') + item.unit +
                                       QStringLiteral(" = ") + rsQuantity(baseUnit, item.quantity) + QChar(0x2069),
                                   ThemeRole::mutedText);
    // The unit cost keeps four decimals so that small per-gram costs stay readable: 0.025 shows as
    // "0.0250".
    QLabel* cost = plainLabel(rsMoney(item.totalCost) + QLatin1Char('\n') + QStringLiteral("(") +
                                  QString::number(item.unitCost, 'f', 4) + QStringLiteral("/وحدة)"),
                              ThemeRole::mutedText);
    cost->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    grid->addWidget(name, 0, 0);
    grid->addWidget(amounts, 1, 0);
    grid->addWidget(cost, 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    return entry;
}

} // namespace

RsPurchaseItemsDialog::RsPurchaseItemsDialog(QWidget* parent, const std::vector<LocalRsPurchaseItem>& items,
                                             const QHash<QString, LocalRsMaterial>& materials)
    : AppDialog(parent, QStringLiteral("بنود الفاتورة"), Dismissal::OutsideTapOrEsc)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const LocalRsPurchaseItem& item : items) {
        // A divider goes in only before the second and later entries, so n items give n−1
        // dividers, and no items give an empty content widget.
        if (!m_entries.isEmpty()) {
            auto* divider = new QFrame;
            divider->setProperty(ThemeProperty::role, ThemeRole::divider);
            column->addWidget(divider);
        }
        m_entries.append(purchaseItemEntry(item, materials));
        column->addWidget(m_entries.last());
    }
    body()->addWidget(content);
    QPushButton* close = addButton(QStringLiteral("إغلاق"), ButtonKind::Text);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// QList::value returns nullptr for an index outside 0..entryCount()−1 instead of asserting.
QWidget* RsPurchaseItemsDialog::entry(int index) const
{
    return m_entries.value(index);
}

QCoro::Task<void> RsPurchaseItemsDialog::present(QWidget* parent, std::vector<LocalRsPurchaseItem> items,
                                                 QHash<QString, LocalRsMaterial> materials)
{
    // items and materials are taken by value, so the coroutine frame owns its copies for as long
    // as the dialog runs.
    co_await runDialog(new RsPurchaseItemsDialog(parent, items, materials));
}

} // namespace norvelle
