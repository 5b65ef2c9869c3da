// Closing a table's account into one sale: the final statement, the bank
// details of a transfer, the closing itself and the invoice.

#include "screens/tables/close_table_dialog.h"
#include "screens/tables/table_orders_screen.h"

#include "documents/invoice_document.h"
#include "providers/app_providers.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/snack_bar_host.h"
#include "util/bidi_text.h"
#include "widgets/bank_payment_dialog.h"

#include <exception>

namespace norvelle {

namespace {

// The sale recorded for the session on this device, with its items; none on
// a client device, whose sales the main cashier keeps.
QCoro::Task<std::optional<InvoicePrintout>> recordedSale(std::shared_ptr<AppDatabase> database, QString sessionId)
{
    LocalSaleEventsTable& events = database->localSaleEvents();
    // Bound before awaited: g++ 12 may destroy a temporary of a co_await expression twice.
    const auto eventQuery = db::select(events).where(events.tableSessionId.equals(sessionId));
    const std::vector<LocalSaleEvent> found = co_await database->get(eventQuery);
    if (found.empty())
        co_return std::nullopt;
    LocalSaleItemsTable& items = database->localSaleItems();
    const auto itemQuery = db::select(items).where(items.saleEventId.equals(found.front().eventId));
    std::vector<LocalSaleItem> lines = co_await database->get(itemQuery);
    if (lines.empty())
        co_return std::nullopt;
    co_return InvoicePrintout{found.front(), std::move(lines), {}, {}, {}};
}

// What became of the invoice of a closed table.
enum class InvoicePrint { Printed, NotPrinted, OnMainCashier };

// What the cashier is told of a closed table: printed only when the printer
// said so. "#POS-…" is read as one left-to-right run, its sign in front of it.
QString closedText(const QString& invoiceNumber, InvoicePrint print)
{
    const QString number = invoiceNumber.isEmpty() ? QStringLiteral("#") : isolateLeftToRight(u'#' + invoiceNumber);
    switch (print) {
    case InvoicePrint::Printed:
        return QStringLiteral("تم إغلاق حساب الطاولة وطباعة الفاتورة ") + number;
    case InvoicePrint::NotPrinted:
        return QStringLiteral("تم إغلاق حساب الطاولة وتعذرت طباعة الفاتورة ") + number;
    case InvoicePrint::OnMainCashier:
        break;
    }
    return QStringLiteral("تم إغلاق حساب الطاولة، والفاتورة ") + number + QStringLiteral(" تُطبع على جهاز الكاشير الرئيسي");
}

} // namespace

QCoro::Task<void> TableOrdersScreen::closeTable()
{
    AppContext& context = m_context;
    if (m_saved.empty() || !m_sessionId) {
        context.snackBar.showMessage(QStringLiteral("لا توجد طلبات نشطة لإغلاق حساب هذه الطاولة"),
                                     SnackBarHost::Kind::Error);
        co_return;
    }
    if (m_busy)
        co_return;
    QPointer<TableOrdersScreen> self(this);
    // The account holds what was saved: lines not saved yet are not in it.
    const bool closing = co_await draftsMayGo(QStringLiteral("ولا تدخل في الحساب. هل تغلق الحساب دون حفظها؟"),
                                              QStringLiteral("إغلاق الحساب دون حفظها"));
    if (!self || !closing || m_saved.empty() || !m_sessionId || m_busy)
        co_return; // the session or the screen changed meanwhile
    ProviderGraph& providers = context.providers;
    const QString sessionId = *m_sessionId;
    const ProductsById products = productsById();
    const std::shared_ptr<TableService> tables = providers.tableService.read();

    std::vector<LocalTableOrderItem> lines = co_await tables->getAllSessionItems(sessionId);
    if (!self)
        co_return;
    const std::optional<CloseTableArgs> args = co_await CloseTableDialog::ask(this, lines, products);
    if (!args || !self)
        co_return;

    std::optional<QString> bankAccount;
    std::optional<QString> transactionRef;
    if (args->paymentMethod == u"bank_transfer") {
        const double due = CloseTableDialog::amountDue(lines, args->discount);
        const std::optional<BankPayment> payment = co_await BankPaymentDialog::ask(this, due);
        if (!payment || !self)
            co_return;
        bankAccount = payment->bankAccount;
        transactionRef = payment->transactionRef;
    }

    m_busy = true;
    refresh();
    TableCloseResult result;
    try {
        result = co_await tables->closeSession(sessionId, args->paymentMethod, args->discount, bankAccount,
                                               transactionRef, products);
    } catch (const std::exception& e) {
        result = TableCloseResult::failed(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (!result.success) {
        setBusy(false);
        context.snackBar.showMessage(QStringLiteral("تعذّر إغلاق الحساب: ") + result.error.value_or(QString()),
                                     SnackBarHost::Kind::Error);
        co_return;
    }

    // The invoice goes to the customer's printer, the main cashier's for a
    // client device (which closes there and holds no sale of its own).
    InvoicePrint print = providers.lanLinkClient.read() ? InvoicePrint::OnMainCashier : InvoicePrint::NotPrinted;
    if (print == InvoicePrint::NotPrinted && providers.currentUser.read()) {
        const std::shared_ptr<AppDatabase> database = providers.database.read();
        std::optional<InvoicePrintout> invoice;
        try {
            invoice = co_await recordedSale(database, sessionId);
        } catch (const std::exception&) {
        }
        if (invoice && self) {
            invoice->products = products;
            invoice->companyName = providers.companyName.read();
            invoice->logo = providers.companyLogo.read()->state();
            const std::optional<QString> printer = receiptPrinter(*providers.platform().preferences);
            const std::shared_ptr<PrinterService> printing = providers.printerService.read();
            try {
                if (co_await printing->printInvoice(std::move(*invoice), printer))
                    print = InvoicePrint::Printed;
            } catch (const std::exception&) {
            }
        }
    }
    const QString invoiceNumber = result.saleResult ? result.saleResult->invoiceNumber.value_or(QString()) : QString();
    context.snackBar.showMessage(closedText(invoiceNumber, print), print == InvoicePrint::NotPrinted
                                                                       ? SnackBarHost::Kind::Warning
                                                                       : SnackBarHost::Kind::Success);
    if (self)
        context.router.go(QStringLiteral("/tables"));
}

} // namespace norvelle
