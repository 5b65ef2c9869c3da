/*
 * Wires the ledger page together: the items card and the expense types card sit in a Panes that
 * sets them side by side or one above the other. Every add, edit and delete signal from the cards
 * starts a coroutine through fireAndForget. Each coroutine opens a NamePriceDialog or a
 * ConfirmDialog, reads the inventory service from the providers only after the answer, awaits the
 * write, and announces only failures. select keeps m_selected, the items card's highlight and the
 * expense types card's item in step.
 */
#include "screens/inventory/inventory_items_panel.h"

#include "providers/app_providers.h"
#include "screens/inventory/expense_types_card.h"
#include "screens/inventory/items_card.h"
#include "screens/inventory/name_price_dialog.h"
#include "ui/responsive.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/confirm_dialog.h"
#include "ui/page_frame.h"
#include "ui/page_header.h"
#include "ui/panes.h"
#include "ui/snack_bar_host.h"
#include "ui/width_watch.h"
#include "util/fire_and_forget.h"
#include "util/real_text.h"

#include <QPointer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The label fireAndForget uses for errors escaping any of the write coroutines.
const QString kWriteError = QStringLiteral("Inventory write error");

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

InventoryItemsPanel::InventoryItemsPanel(AppContext& context, PageFrame* frame, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_header(new PageHeader(QStringLiteral("مخزن المواد الأولية - الأصناف والمصروفات"), IconGlyph::Back,
                              QStringLiteral("العودة للرئيسية"))),
      m_items(new ItemsCard(context.providers)),
      m_types(new ExpenseTypesCard(context.providers)),
      m_panels(new Panes(Responsive::panelsSideBySideFrom))
{
    // Each list scrolls within itself, side by side or one over the other.
    m_panels->addPart(m_items, 1);
    m_panels->addPart(m_types, 1);
    m_panels->measure(frame);

    QVBoxLayout* layout = columnUnderHeader(this, m_header, frame);
    layout->addWidget(m_panels, 1);

    // The back button navigates to the /home route.
    connect(m_header, &PageHeader::backClicked, this, [&context] { context.router.go(QStringLiteral("/home")); });
    connect(m_items, &ItemsCard::chosen, this, [this](const InventoryItemView& item) { select(item.id); });
    connect(m_items, &ItemsCard::addRequested, this, [this] { fireAndForget(addItem(), kWriteError); });
    connect(m_items, &ItemsCard::editRequested, this,
            [this](const InventoryItemView& item) { fireAndForget(editItem(item), kWriteError); });
    connect(m_items, &ItemsCard::deleteRequested, this,
            [this](const InventoryItemView& item) { fireAndForget(deleteItem(item), kWriteError); });
    connect(m_types, &ExpenseTypesCard::addRequested, this, [this] { fireAndForget(addExpenseType(), kWriteError); });
    connect(m_types, &ExpenseTypesCard::editRequested, this,
            [this](const LocalRawExpenseType& type) { fireAndForget(editExpenseType(type), kWriteError); });
    connect(m_types, &ExpenseTypesCard::deleteRequested, this,
            [this](const LocalRawExpenseType& type) { fireAndForget(deleteExpenseType(type), kWriteError); });
}

void InventoryItemsPanel::select(const std::optional<QString>& id)
{
    // The panel, the items card and the types card all take the same id, so the chosen item and
    // the listed expense types never disagree.
    m_selected = id;
    m_items->setSelectedId(id);
    m_types->setItemId(id);
}

void InventoryItemsPanel::reportFailure(const WriteResult& result)
{
    // The lists show a write by themselves; only a failure is announced.
    if (!result.success)
        m_context.snackBar.showMessage(result.message, SnackBarHost::Kind::Error);
}

QCoro::Task<void> InventoryItemsPanel::askThenWrite(NamePriceOptions options, AnswerWrite write)
{
    // Taken before the dialog's await so the code after it can tell whether the panel was deleted
    // meanwhile.
    QPointer<InventoryItemsPanel> self(this);
    auto asked = NamePriceDialog::ask(this, std::move(options));
    const std::optional<NamePriceAnswer> answer = co_await std::move(asked);
    // A dismissed dialog gives no answer, and a deleted panel also stops here, before anything is
    // written.
    if (!self || !answer)
        co_return;
    // The service is read after the dialog closes, so a service rebuilt while the dialog was open
    // is the one written to; the shared_ptr keeps it alive through the awaited write.
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    auto written = write(*service, *answer);
    const WriteResult result = co_await std::move(written);
    // The write completes even if the panel goes meanwhile; only the report is skipped.
    if (self)
        reportFailure(result);
}

QCoro::Task<void> InventoryItemsPanel::confirmThenDelete(QString text, Deletion remove, std::function<void()> done)
{
    QPointer<InventoryItemsPanel> self(this);
    ConfirmOptions options;
    options.title = QStringLiteral("تأكيد الحذف");
    options.text = std::move(text);
    options.confirmText = QStringLiteral("حذف");
    options.destructive = true;
    const bool confirmed = co_await ConfirmDialog::ask(this, options);
    // Nothing is deleted unless the deletion was confirmed and the panel still exists.
    if (!self || !confirmed)
        co_return;
    std::shared_ptr<InventoryService> service = m_context.providers.inventoryService.read();
    auto removal = remove(*service);
    const WriteResult result = co_await std::move(removal);
    if (!self)
        co_return;
    // done runs only after a successful deletion; a failure is announced by reportFailure instead.
    if (result.success && done)
        done();
    reportFailure(result);
}

QCoro::Task<void> InventoryItemsPanel::addItem()
{
    AnswerWrite write = [](InventoryService& service, const NamePriceAnswer& answer) {
        // A price that does not read as a number adds the item at 0.
        return service.addItem(answer.name, answer.price.value_or(0.0));
    };
    NamePriceOptions options{QStringLiteral("إضافة صنف مادة أولية"), QStringLiteral("اسم الصنف *"),
                             QStringLiteral("سعر البيع الافتراضي"), QStringLiteral("إضافة"), {}, QStringLiteral("0"), true,
                             false};
    auto task = askThenWrite(std::move(options), std::move(write));
    co_await std::move(task);
}

QCoro::Task<void> InventoryItemsPanel::editItem(InventoryItemView item)
{
    AnswerWrite write = [item](InventoryService& service, const NamePriceAnswer& answer) {
        // A price that does not read as a number keeps the item's current price.
        return service.updateItem(item.id, answer.name, answer.price.value_or(item.price));
    };
    NamePriceOptions options{QStringLiteral("تعديل الصنف"), QStringLiteral("اسم الصنف"),
                             QStringLiteral("سعر البيع الافتراضي"), QStringLiteral("تحديث"), item.name,
                             formatReal(item.price)};
    auto task = askThenWrite(std::move(options), std::move(write));
    co_await std::move(task);
}

QCoro::Task<void> InventoryItemsPanel::deleteItem(InventoryItemView item)
{
    Deletion remove = [item](InventoryService& service) { return service.deleteItem(item.id); };
    // Clears the selection only when the deleted item is the chosen one, so the types card does
    // not go on listing a removed item.
    std::function<void()> done = [this, id = item.id] {
        if (m_selected == id)
            select(std::nullopt);
    };
    QString text = QStringLiteral("هل أنت متأكد من حذف ") + quoted(item.name)
                   + QStringLiteral("؟ سيتم حذف بنود مصروفاته أيضاً.");
    auto task = confirmThenDelete(std::move(text), std::move(remove), std::move(done));
    co_await std::move(task);
}

QCoro::Task<void> InventoryItemsPanel::addExpenseType()
{
    // With no chosen item nothing is asked; the types card also hides its add button then.
    if (!m_selected)
        co_return;
    // The dialog checks that the price reads as a number.
    AnswerWrite write = [itemId = *m_selected](InventoryService& service, const NamePriceAnswer& answer) {
        // Writes to the item chosen when the coroutine started, captured by value, even if the
        // selection changes while the dialog is open.
        return service.addExpenseType(itemId, answer.name, answer.price.value_or(0.0));
    };
    NamePriceOptions options{QStringLiteral("إضافة بند مصروف"), QStringLiteral("اسم بند المصروف *"),
                             QStringLiteral("سعر الوحدة *"), QStringLiteral("إضافة"), {}, {}, true, true};
    auto task = askThenWrite(std::move(options), std::move(write));
    co_await std::move(task);
}

QCoro::Task<void> InventoryItemsPanel::editExpenseType(LocalRawExpenseType type)
{
    AnswerWrite write = [type](InventoryService& service, const NamePriceAnswer& answer) {
        // A price that does not read as a number keeps the type's current unit price.
        return service.updateExpenseType(type.id, answer.name, answer.price.value_or(type.unitPrice));
    };
    NamePriceOptions options{QStringLiteral("تعديل بند المصروف"), QStringLiteral("اسم البند"),
                             QStringLiteral("سعر الوحدة"), QStringLiteral("تحديث"), type.name,
                             formatReal(type.unitPrice)};
    auto task = askThenWrite(std::move(options), std::move(write));
    co_await std::move(task);
}

QCoro::Task<void> InventoryItemsPanel::deleteExpenseType(LocalRawExpenseType type)
{
    Deletion remove = [type](InventoryService& service) { return service.deleteExpenseType(type.id); };
    QString text = QStringLiteral("هل تريد حذف بند ") + quoted(type.name) + QStringLiteral("؟");
    // No done step: deleting a type leaves the selected item as it is.
    auto task = confirmThenDelete(std::move(text), std::move(remove), {});
    co_await std::move(task);
}

} // namespace norvelle
