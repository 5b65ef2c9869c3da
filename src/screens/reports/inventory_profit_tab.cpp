/*
 * Shows the profit of each inventory item over a range of whole days or within one chosen shift,
 * as totals in the first panel and a table of items in the second. Every change of mode, shift or
 * date, and every selection of the tab, starts load(). load() asks the inventory service for the
 * report, drops any answer a later load has overtaken through m_generation, and then redraws
 * showTotals and showItems. m_loading and m_failed hold the table's spinner or error in place
 * while the watched item list refreshes, and item names are read from that list each time the rows
 * are drawn.
 */
#include "screens/reports/inventory_profit_tab.h"

#include "providers/app_providers.h"
#include "screens/reports/list_choice.h"
#include "screens/reports/report_rows.h"
#include "screens/reports/report_texts.h"
#include "screens/reports/shift_choice.h"
#include "screens/reports/watched_list.h"
#include "ui/accessibility/item_accessibility.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/check_state.h"
#include "ui/date_field.h"
#include "ui/state_view.h"
#include "util/bidi_text.h"
#include "util/fire_and_forget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace norvelle {

namespace {

const QString kLoadError = QStringLiteral("Inventory profit report error");

// Fixed to two places, so 3.5 reads "3.50" and -12 reads "-12.00" before the sign is placed.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// One figure cell, coloured by the caller and made bold for the net column.
QTableWidgetItem* figure(double value, QRgb colour, bool bold = false)
{
    auto* item = new QTableWidgetItem(keepSignInFront(twoDecimals(value)));
    item->setForeground(QColor::fromRgba(colour));
    if (bold) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
    }
    return item;
}

} // namespace

InventoryProfitTab::InventoryProfitTab(AppContext& context, QWidget* measured, QWidget* parent)
    : ReportTab(context, measured, parent),
      m_byPeriod(new QPushButton(QStringLiteral("حسب الفترة"))),
      m_byShift(new QPushButton(QStringLiteral("حسب الوردية"))),
      m_shiftChoice(new ListChoice(QStringLiteral("الوردية"))),
      m_start(makeDateField(QDateTime::currentDateTime().addSecs(-604800).date())),
      m_end(makeDateField(QDate::currentDate())),
      m_range(dateRangeRow(m_start, m_end)),
      m_totalsCard(new Card),
      m_totals(new ReportRows),
      m_table(new QTableWidget(0, 4))
{
    auto* modes = new QWidget;
    auto* modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    modesLayout->setSpacing(0);
    // A mode is left only by choosing the other one.
    for (auto [button, byShift] : {std::pair{m_byPeriod, false}, {m_byShift, true}}) {
        button->setProperty(ThemeProperty::role, ThemeRole::choice);
        button->setProperty(ThemeProperty::tone, "primary");
        followCheckState(
            button, [this, byShift] { return m_inventoryByShift == byShift; },
            [this, byShift](bool wanted) {
                if (wanted)
                    setByShift(byShift);
            });
        modesLayout->addWidget(button, 1);
    }
    // Checked here before any mode is set; setByShift below keeps both buttons in step from then
    // on.
    m_byPeriod->setChecked(true);
    auto* choose = new Card;
    choose->addWidget(modes);
    choose->addWidget(m_shiftChoice);
    choose->addWidget(m_range);
    addToFirstPanel(choose);
    m_totalsCard->addWidget(m_totals);
    addToFirstPanel(m_totalsCard);

    m_table->setProperty(ThemeProperty::role, ThemeRole::tableView);
    m_table->setHorizontalHeaderLabels({QStringLiteral("الصنف"), QStringLiteral("المبيعات"), QStringLiteral("المصروفات"),
                                        QStringLiteral("صافي الربح")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Read through the kit: the toolkit's own reading of a table gives way
    // under a reader that asks a last row's cell how far it spans.
    exposeItems(m_table, ItemAccessibility{});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // As tall as its rows, up to the room its panel gives it.
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_state = new StateView(m_table, QStringLiteral("لا توجد معاملات مخزن مسجلة في هذه الفترة"));
    setSecondPanel(listCard(QStringLiteral("ربح كل صنف خلال الفترة"), m_table, m_state));

    // Choosing a shift and changing either date each start a fresh load; a date change reloads
    // even in shift mode, where the range is hidden.
    connect(m_shiftChoice, &ListChoice::chosen, this, [this] { fireAndForget(load(), kLoadError); });
    for (DateField* field : {m_start, m_end})
        connect(field, &DateField::dateChanged, this, [this] { fireAndForget(load(), kLoadError); });
    // A refreshed shift list refills the drop-down, and a refreshed item list redraws the rows so
    // their names appear once it arrives.
    watchList(this, context.providers.scope, context.providers.shifts, [this] { showShifts(); });
    watchList(this, context.providers.scope, context.providers.inventoryItems, [this] { showItems(); });
    // The mode is already false, so this call sets visibility, title and totals without loading;
    // the first load waits for selected().
    setByShift(false);
    showShifts();
    // Nothing has been loaded yet, so the table starts on its empty text.
    m_state->showEmpty();
}

void InventoryProfitTab::selected()
{
    fireAndForget(load(), kLoadError);
}

void InventoryProfitTab::setByShift(bool byShift)
{
    // Only a real change of mode reloads, so choosing the current mode again starts no query.
    const bool changed = byShift != m_inventoryByShift;
    m_inventoryByShift = byShift;
    m_byShift->setChecked(byShift);
    m_byPeriod->setChecked(!byShift);
    m_shiftChoice->setVisible(byShift);
    m_range->setVisible(!byShift);
    m_totalsCard->setTitle(byShift ? QStringLiteral("إجماليات المخزن للوردية") : QStringLiteral("إجماليات المخزن للفترة"));
    showTotals();
    if (changed)
        fireAndForget(load(), kLoadError);
}

void InventoryProfitTab::showShifts()
{
    norvelle::showShifts(*m_shiftChoice, m_context.providers.shifts.read());
}

QCoro::Task<void> InventoryProfitTab::load()
{
    const std::optional<QString> shiftId = m_shiftChoice->value();
    if (m_inventoryByShift && !shiftId) {
        // Nothing to read until a shift is chosen.
        ++m_generation;
        // Bumping the generation drops any load still in flight, and the cleared report lets
        // showItems fall back to its empty text.
        m_report.clear();
        m_loading = false;
        m_failed = false;
        showTotals();
        showItems();
        co_return;
    }
    // Guards against the tab being destroyed during the await; it is checked before m_generation
    // is read.
    QPointer<InventoryProfitTab> self(this);
    // If a first load (1) is still waiting when a second (2) starts, the first finds 1 != 2 on its
    // return and shows nothing.
    const int generation = ++m_generation;
    m_loading = true;
    m_state->showLoading();
    // The shared_ptr keeps the service alive across the await.
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    try {
        // The request is built inside try, so a throw while starting it is handled like a failed
        // answer. The shift branch reads shiftId only in shift mode, where the check above has
        // already returned when no shift is chosen.
        auto task = m_inventoryByShift
                        ? service->getProfitReportByItemForShift(*shiftId)
                        : service->getProfitReportByItem(DayRange::wholeDays(m_start->date(), m_end->date()));
        InventoryProfitReport report = co_await std::move(task);
        // A closed screen, or a later load (another choice meanwhile), wins.
        if (!self || generation != m_generation)
            co_return;
        m_report = std::move(report);
        m_failed = false;
    } catch (...) {
        const QString error = failureText(std::current_exception());
        // A failure from an overtaken load is dropped as well, so it cannot hide a newer answer.
        if (!self || generation != m_generation)
            co_return;
        // The report and totals from the last good load stay; only the table shows the error.
        m_loading = false;
        m_failed = true;
        m_state->showError(error);
        co_return;
    }
    // Cleared before drawing, since showItems returns early while a load is pending.
    m_loading = false;
    showTotals();
    showItems();
}

void InventoryProfitTab::showTotals()
{
    using Tone = ReportLine::Tone;
    double sales = 0.0;
    double expenses = 0.0;
    // Totals are summed from the loaded entries; with none, all three read zero.
    for (const InventoryProfitEntry& entry : m_report) {
        sales += entry.summary.sales;
        expenses += entry.summary.expenses;
    }
    // The net chooses its own tone: sales of 120 and expenses of 150 give -30, shown as an error.
    const double net = sales - expenses;
    const QString base = book().base().symbol;
    // Lines are matched by label; the sales line opens with a divider and the net line is bold.
    m_totals->setLines({
        {QStringLiteral("إجمالي المبيعات:"), ReportTexts::amount(sales, base), Tone::Success, false, true},
        {QStringLiteral("إجمالي المصروفات:"), ReportTexts::amount(expenses, base), Tone::Error},
        {QStringLiteral("صافي الربح:"), ReportTexts::amount(net, base), net >= 0 ? Tone::Success : Tone::Error, true},
    });
}

void InventoryProfitTab::showItems()
{
    // While a load is pending or has failed, the spinner or error stays put when the item list
    // refreshes.
    if (m_loading || m_failed)
        return;
    if (m_report.empty())
        return m_state->showEmpty();
    // The rows name their items: nothing shows until the item list is there.
    const auto items = snapshotOf(m_context.providers.inventoryItems.read());
    // Until the item list is ready, the table shows with no rows rather than with unnamed ones.
    if (items.state != ListSnapshot<InventoryItemView>::State::Ready) {
        m_table->setRowCount(0);
        return m_state->showContent();
    }
    QHash<QString, QString> names;
    for (const InventoryItemView& item : items.rows)
        names.insert(item.id, item.name);
    // Rows follow the report's order; an id missing from the item list shows the deleted-item
    // text.
    m_table->setRowCount(int(m_report.size()));
    for (int row = 0; row < int(m_report.size()); ++row) {
        const InventoryProfitEntry& entry = m_report[size_t(row)];
        const double net = entry.summary.sales - entry.summary.expenses;
        m_table->setItem(row, 0, new QTableWidgetItem(names.value(entry.itemId, QStringLiteral("صنف محذوف"))));
        m_table->setItem(row, 1, figure(entry.summary.sales, AppColors::success));
        m_table->setItem(row, 2, figure(entry.summary.expenses, AppColors::error));
        // The net column is bold and coloured by its sign, like the net total.
        m_table->setItem(row, 3, figure(net, net >= 0 ? AppColors::success : AppColors::error, true));
    }
    m_state->showContent();
}

} // namespace norvelle
