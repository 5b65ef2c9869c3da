/*
 * Records the chosen item's manual sales and expenses in the open shift, and shows its profit
 * summary and history. The chooser is filled from the inventoryItems provider. Choosing an item
 * stores its id and kind, and refresh then loads the summary, sales, expenses and, for a product,
 * its point-of-sale lines for that item and shift. Each write or delete goes through the inventory
 * service and ends in another refresh; a generation counter and QPointer guards let only the
 * newest refresh of a living panel touch the widgets.
 */
#include "screens/inventory/transactions_panel.h"

#include "providers/app_providers.h"
#include "screens/inventory/expense_entry_card.h"
#include "screens/inventory/items_card.h"
#include "screens/inventory/transaction_history_card.h"
#include "screens/reports/report_rows.h"
#include "screens/reports/report_tab.h"
#include "ui/choice_box.h"
#include "ui/responsive.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/form_row.h"
#include "ui/icon_text_button.h"
#include "ui/number_field.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/painted_icon.h"
#include "ui/responsive_row.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The same text goes to fireAndForget for each task started from a signal here.
const QString kError = QStringLiteral("Inventory transaction error");

std::vector<ReportLine> summaryLines(const InventoryProfitSummary& summary)
{
    using Tone = ReportLine::Tone;
    // Net is sales minus expenses: sales of 120 and expenses of 45.5 give 74.5, shown as a
    // success. Any net below zero shows as an error.
    const double net = summary.sales - summary.expenses;
    return {
        {QStringLiteral("إجمالي المبيعات"), ledgerMoney(summary.sales), Tone::Success},
        {QStringLiteral("إجمالي المصروفات"), ledgerMoney(summary.expenses), Tone::Error},
        {QStringLiteral("صافي الربح"), ledgerMoney(net), net >= 0 ? Tone::Success : Tone::Error, true, true},
    };
}

// A trailing stretch keeps the cards packed at the top of the column.
QWidget* column(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return box;
}

} // namespace

TransactionsPanel::TransactionsPanel(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_items(new LiveTableModel<InventoryItemView>({}, this)),
      m_header(new PageHeader(QStringLiteral("مخزن المواد الأولية - تسجيل معاملات"), IconGlyph::Back,
                              QStringLiteral("العودة للرئيسية"))),
      m_chooser(new ChoiceBox),
      m_panels(new ResponsiveRow(Responsive::panelsSideBySideFrom)),
      m_summaryCard(new Card(QStringLiteral("ملخص الربح ضمن الوردية الحالية"))),
      m_summary(new ReportRows),
      m_saleCard(new Card(QStringLiteral("تسجيل بيع"))),
      m_quantity(new NumberField),
      m_price(new NumberField),
      m_saleButton(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                                      QStringLiteral("تسجيل البيع"))),
      m_productCard(new Card),
      m_productText(new QLabel),
      m_expenses(new ExpenseEntryCard(context.providers)),
      m_history(new TransactionHistoryCard)
{
    m_chooserState = new StateView(new FormRow(QStringLiteral("اختر الصنف"), m_chooser));

    m_summaryCard->addWidget(m_summary);
    auto* fields = new QWidget;
    auto* fieldsLayout = new QHBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    for (auto [label, field] : {std::pair{QStringLiteral("الكمية"), m_quantity}, {QStringLiteral("سعر الوحدة"), m_price}}) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        fieldsLayout->addWidget(new FormRow(label, field), 1);
    }
    m_saleCard->addWidget(fields);
    m_saleCard->addWidget(m_saleButton);

    auto* productIcon = new QLabel;
    productIcon->setPixmap(paintedIcon(IconGlyph::PointOfSale, QColor::fromRgba(AppColors::secondary))
                               .pixmap(QSize(ThemeSize::statusIcon, ThemeSize::statusIcon), devicePixelRatio()));
    m_productText->setWordWrap(true);
    m_productText->setTextFormat(Qt::PlainText);
    auto* productRow = new QWidget;
    auto* productLayout = new QHBoxLayout(productRow);
    productLayout->setContentsMargins(0, 0, 0, 0);
    productLayout->addWidget(productIcon, 0, Qt::AlignTop);
    productLayout->addWidget(m_productText, 1);
    m_productCard->addWidget(productRow);

    m_panels->addWidget(column({m_summaryCard, m_productCard, m_saleCard, m_expenses}), 1);
    m_panels->addWidget(column({m_history}), 1);
    m_panels->measure(frame);
    m_body = new StateView(m_panels, QStringLiteral("اختر صنفاً لبدء تسجيل معاملاته"));
    // The body starts with its prompt in place of the cards, until an item is chosen.
    m_body->showEmpty();

    QVBoxLayout* layout = columnUnderHeader(this, m_header, frame);
    layout->addWidget(m_chooserState);
    layout->addWidget(m_body);
    layout->addStretch(1);

    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    // activated fires only on a user's choice, not on setCurrentIndex, so neither fillChooser nor
    // selectItem starts a load through it.
    connect(m_chooser, &QComboBox::activated, this, [this](int index) {
        fireAndForget(selectItem(m_chooser->itemData(index).toString()), kError);
    });
    connect(m_saleButton, &QPushButton::clicked, this, [this] { fireAndForget(recordSale(), kError); });
    connect(m_expenses, &ExpenseEntryCard::addRequested, this,
            [this](const LocalRawExpenseType& type) { fireAndForget(recordExpense(type), kError); });
    connect(m_history, &TransactionHistoryCard::deleteSaleRequested, this,
            [this](const QString& id) { fireAndForget(deleteSale(id), kError); });
    connect(m_history, &TransactionHistoryCard::deleteExpenseRequested, this,
            [this](const QString& id) { fireAndForget(deleteExpense(id), kError); });
    // m_items has no columns; it only feeds the chooser, which is rebuilt on each of its state
    // changes.
    connect(m_items, &LiveTableModelBase::stateChanged, this, &TransactionsPanel::fillChooser);
    m_items->follow(context.providers.scope, context.providers.inventoryItems);
}

std::optional<InventoryItemView> TransactionsPanel::itemOf(const QString& id) const
{
    // A linear search of the loaded rows. An id no longer among them gives none, and selectItem
    // then does nothing.
    for (const InventoryItemView& item : m_items->rows()) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

void TransactionsPanel::fillChooser()
{
    switch (m_items->state()) {
    case LiveTableModelBase::State::Loading:
        m_chooserState->hide();
        return;
    case LiveTableModelBase::State::Error:
        m_chooserState->show();
        m_chooserState->showError(m_items->error());
        return;
    case LiveTableModelBase::State::Ready:
        break;
    }
    // Signals are blocked while the chooser is cleared and refilled. The kept id is found again by
    // its data, and -1 leaves nothing chosen when that item is gone.
    const QSignalBlocker quiet(m_chooser);
    m_chooser->clear();
    for (const InventoryItemView& item : m_items->rows())
        m_chooser->addItem(item.name, item.id);
    m_chooser->setCurrentIndex(m_selectedId ? m_chooser->findData(*m_selectedId) : -1);
    m_chooserState->show();
    m_chooserState->showContent();
}

QCoro::Task<void> TransactionsPanel::selectItem(QString itemId)
{
    const std::optional<InventoryItemView> item = itemOf(itemId);
    if (!item)
        co_return;
    // The id and kind are stored for refresh to read. The price field takes the item's price with
    // two decimals, and the quantity starts blank.
    m_selectedId = item->id;
    m_isProduct = item->isPosProduct;
    m_chooser->setCurrentIndex(m_chooser->findData(item->id));
    m_price->setValue(item->price, 2);
    m_quantity->clear();
    m_expenses->setItemId(item->id);
    co_await refresh();
}

QCoro::Task<void> TransactionsPanel::refresh()
{
    const std::shared_ptr<CurrentShiftNotifier> shiftNotifier = m_context.providers.currentShift.read();
    const std::optional<LocalShift> shift = shiftNotifier->state();
    // With no chosen item or no open shift, the body is left as it is.
    if (!m_selectedId || !shift)
        co_return;
    QPointer<TransactionsPanel> self(this);
    // Each call takes a new generation. A call that finds m_generation moved on after its awaits
    // drops its results: choosing item B while item A's sales load leaves A's reply unused.
    const int generation = ++m_generation;
    // The id and kind are copied, so a change of choice during the awaits cannot mix two items in
    // one read.
    const QString itemId = *m_selectedId;
    const bool product = m_isProduct;
    m_body->showLoading();
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    try {
        auto summaryTask = service->getProfitSummaryForItemInShift(itemId, shift->id);
        const InventoryProfitSummary summary = co_await std::move(summaryTask);
        auto salesTask = service->watchSalesForItemInShift(itemId, shift->id);
        std::vector<LocalRawSale> sales = co_await std::move(salesTask);
        auto expensesTask = service->watchExpensesForItemInShift(itemId, shift->id);
        std::vector<LocalRawExpense> expenses = co_await std::move(expensesTask);
        std::vector<InventoryPosSaleLine> lines;
        if (product) {
            auto linesTask = service->getPosSaleLinesForProduct(itemId, shift->id);
            lines = co_await std::move(linesTask);
        }
        // A closed page, or a later read (another item chosen meanwhile), wins.
        if (!self || generation != m_generation)
            co_return;
        // The results are stored here and shown by showLoaded outside the try, so an exception
        // thrown while showing is not caught as a load error.
        m_loadedSummary = summary;
        m_sales = std::move(sales);
        m_expenseRows = std::move(expenses);
        m_lines = std::move(lines);
    } catch (...) {
        // The text is taken first, while the exception is current. A stale or closed panel then
        // shows nothing.
        const QString error = failureText(std::current_exception());
        if (!self || generation != m_generation)
            co_return;
        m_body->showError(error);
        co_return;
    }
    showLoaded();
}

void TransactionsPanel::showLoaded()
{
    // The summary card stays hidden until a summary has loaded.
    m_summaryCard->setVisible(m_loadedSummary.has_value());
    if (m_loadedSummary)
        m_summary->setLines(summaryLines(*m_loadedSummary));
    // The point-of-sale quantities are summed: lines of 2 and 0.5 units show 2.50. For a raw item
    // there are no lines and the sum stays zero, but the product card is hidden then.
    double quantity = 0.0;
    for (const InventoryPosSaleLine& line : m_lines)
        quantity += line.quantity;
    m_productText->setText(QStringLiteral("مبيعات هذا الصنف تُجلب تلقائياً من فواتير نقطة البيع ضمن الوردية (")
                           + ledgerMoney(quantity) + QStringLiteral(" وحدة)، ولا تحتاج تسجيلاً يدوياً."));
    m_productCard->setVisible(m_isProduct);
    m_saleCard->setVisible(!m_isProduct);
    m_history->setHistory(m_lines, m_sales, m_expenseRows);
    m_body->showContent();
}

QCoro::Task<void> TransactionsPanel::recordSale()
{
    // Shift and user are read at the press. If the item, shift or user is missing, nothing happens
    // and no message shows.
    const std::optional<LocalShift> shift = m_context.providers.currentShift.read()->state();
    const std::optional<LocalEmployee> user = m_context.providers.currentUser.read();
    if (!m_selectedId || !shift || !user)
        co_return;
    const std::optional<double> quantity = m_quantity->value();
    const std::optional<double> price = m_price->value();
    // A blank or unreadable field, or a quantity or price of zero or below, stops here with a
    // message before any write.
    if (!quantity || !price || *quantity <= 0 || *price <= 0) {
        m_context.snackBar.showMessage(QStringLiteral("الرجاء إدخال كمية وسعر صحيحين"), SnackBarHost::Kind::Error);
        co_return;
    }
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    auto write = service->recordSale(user->id, *m_selectedId, m_context.providers.platform().clock->now(), shift->id, *quantity,
                                     *price);
    co_await finishRecord(std::move(write), m_quantity);
}

QCoro::Task<void> TransactionsPanel::recordExpense(LocalRawExpenseType type)
{
    const std::optional<LocalShift> shift = m_context.providers.currentShift.read()->state();
    const std::optional<LocalEmployee> user = m_context.providers.currentUser.read();
    if (!m_selectedId || !shift || !user)
        co_return;
    // The quantity comes from the expense card's field for this type, and the unit price from the
    // type itself.
    NumberField* field = m_expenses->quantityField(type.id);
    const std::optional<double> quantity = field->value();
    // Unlike a sale, a missing or non-positive quantity returns here without a message.
    if (!quantity || *quantity <= 0)
        co_return;
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    auto write = service->recordExpense(user->id, m_context.providers.platform().clock->now(), type.id, *m_selectedId, shift->id,
                                        *quantity, type.unitPrice);
    co_await finishRecord(std::move(write), field);
}

QCoro::Task<void> TransactionsPanel::finishRecord(QCoro::Task<WriteResult> write, QPointer<NumberField> quantity)
{
    QPointer<TransactionsPanel> self(this);
    SnackBarHost& snackBar = m_context.snackBar;
    const WriteResult result = co_await std::move(write);
    if (!self)
        co_return;
    if (!result.success) {
        snackBar.showMessage(result.message, SnackBarHost::Kind::Error);
        co_return;
    }
    // The field may be gone after the write; the QPointer is then null and nothing is cleared.
    if (quantity)
        quantity->clear();
    // The success message waits for the refresh and shows only if the panel is still alive. A
    // failed write leaves the quantity as typed.
    co_await refresh();
    if (self)
        snackBar.showMessage(result.message, SnackBarHost::Kind::Success);
}

QCoro::Task<void> TransactionsPanel::deleteSale(QString saleId)
{
    // A delete takes only the record's id; the chosen item and the shift matter only in the
    // refresh that follows.
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    co_await finishRemoval(service->deleteSale(saleId));
}

QCoro::Task<void> TransactionsPanel::deleteExpense(QString expenseId)
{
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    co_await finishRemoval(service->deleteExpense(expenseId));
}

QCoro::Task<void> TransactionsPanel::finishRemoval(QCoro::Task<WriteResult> removal)
{
    QPointer<TransactionsPanel> self(this);
    const WriteResult result = co_await std::move(removal);
    if (!self)
        co_return;
    // A removal shows by itself in the history; only a failure is announced.
    if (!result.success)
        m_context.snackBar.showMessage(result.message, SnackBarHost::Kind::Error);
    // The refresh runs after a failure as well.
    co_await refresh();
}

} // namespace norvelle
