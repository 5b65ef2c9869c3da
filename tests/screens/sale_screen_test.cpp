#include "sale_fixture.h"
#include "support/stamped_keys.h"

#include "screens/sale/filter_bar.h"
#include "screens/sale/key_burst.h"
#include "services/pos/printer_service.h"
#include "ui/live_announcement.h"
#include "ui/confirm_dialog.h"
#include "widgets/bank_payment_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include <functional>
#include <future>
#include <string_view>
#include <tuple>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class SaleScreenTest : public SaleScreenFixture {
protected:
    // Opens the screen, its products not read yet (the database held), and
    // gives the window that takes the keys.
    QWidget& openBeforeTheProductsAreRead()
    {
        test.app->router().go(u"/sale"_qs);
        QWidget& window = test.app->window();
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        screen = qobject_cast<SaleScreen*>(test.app->router().currentPage());
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(waitUntil([&] { return search()->hasFocus(); }));
        EXPECT_TRUE(screen->isLoading());
        return window;
    }
};

QStringList lineIds(const std::vector<CartItem>& cart)
{
    QStringList ids;
    for (const CartItem& item : cart)
        ids << item.productId + u'×' + QString::number(item.quantity);
    return ids;
}

// A job that holds the database until it is let go: what is read after it
// (the sale screen's products) waits for it, whatever the machine's pace.
// Let go, it runs then what it was given, ahead of what waited.
class DatabaseHold {
public:
    explicit DatabaseHold(AppDatabase& db, std::function<void(db::Session&)> then = {})
        : m_holding(db.run([released = m_released, then = std::move(then)](db::Session& session) {
              released.wait();
              if (then)
                  then(session);
              return 0;
          }))
    {
    }
    ~DatabaseHold() { letGo(); }

    void letGo()
    {
        if (m_let)
            return;
        m_let = true;
        m_release.set_value();
        await(std::move(m_holding));
    }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    QCoro::Task<int> m_holding;
    bool m_let = false;
};

// A scanner's code and its Enter, its keys 10 ms apart by their stamps
// whatever the pace the test runs at; the next key comes a second later.
// As a busy machine hands them on, its first keys may each come on their
// own, some way ahead of the next (alone, apart).
void scanStamped(QWidget& window, const QString& code, quint32& stamp, int alone = 0, quint32 apart = 0)
{
    for (int i = 0; i < code.size(); ++i)
        typeStamped(window, Qt::Key(code[i].unicode()), stamp += i > 0 && i <= alone ? apart : 10);
    typeStamped(window, Qt::Key_Return, stamp += 10);
    stamp += 1000;
}

} // namespace

// Taps add one line per product and grow it in place; the panel's buttons
// change the quantity, never below 1, and remove the line.
TEST_F(SaleScreenTest, TapsAddLinesAndTheCartChangesThem)
{
    open();
    tap(u"tea"_qs);
    tap(u"cake"_qs);
    tap(u"tea"_qs);
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"tea×2"_qs, u"cake×1"_qs}));

    panel()->line(1).minus->click(); // at 1: nothing
    panel()->line(0).minus->click();
    panel()->line(1).plus->click();
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"tea×1"_qs, u"cake×2"_qs}));
    EXPECT_EQ(panel()->line(1).computation->text(), u"2 × 3.33 = 6.67 ج"_qs);

    panel()->line(0).remove->click();
    EXPECT_EQ(lineIds(screen->cart()), QStringList{u"cake×2"_qs});
    tap(u"tea"_qs, /*star*/ true);
    EXPECT_EQ(lineIds(screen->cart()), QStringList{u"cake×2"_qs}) << "the star only marks a favourite";
    EXPECT_TRUE(test.app->providers().favorites.read()->contains(u"tea"_qs));
}

// What a text in the search field adds: an exact barcode of one product, from
// the whole list, at once; nothing for no match, a partial one or two matches.
TEST_F(SaleScreenTest, BarcodeEntryAddsOnExactSingleMatch)
{
    const struct {
        const char* text;
        QStringList cart;
        QString fieldAfter;
        int shown; // products the grid shows afterwards
    } cases[] = {
        {"111", {u"tea×1"_qs}, u""_qs, 6},
        {" 222 ", {u"cake×1"_qs}, u""_qs, 6},
        {"999", {}, u"999"_qs, 0},
        {"22", {}, u"22"_qs, 1},
        {"333", {}, u"333"_qs, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        // A category filter hides the product; its barcode still finds it.
        screen->productArea()->filterBar()->categoryChip(u"food"_qs)->click();
        search()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(lineIds(screen->cart()), c.cart);
        EXPECT_EQ(search()->text(), c.fieldAfter);
        screen->productArea()->filterBar()->allChip()->click();
        EXPECT_EQ(grid()->model()->rowCount(), c.shown);
    }
}

// A reader types a burst of keys and Enter into whatever has the focus. After
// a tap on a card and on the cart's buttons the search field still has it, and
// the whole code arrives there before it is looked up: "1112" adds coffee
// once, although "111" is tea's code. Without an Enter a pause ends the burst.
TEST_F(SaleScreenTest, ScannerBurstReachesTheSearchFieldWholeAndAddsOnce)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return search()->hasFocus(); }));
    tap(u"cake"_qs);
    panel()->line(0).plus->click();
    QTest::mouseClick(panel()->cashOption(), Qt::LeftButton);
    for (bool enter : {true, true, false}) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_EQ(target, search());
        QTest::keyClicks(target, u"1112"_qs, Qt::NoModifier, 0);
        if (enter)
            QTest::keyClick(target, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return search()->text().isEmpty(); }));
    }
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"cake×2"_qs, u"coffee×3"_qs}));

    // Typed by a person, key by key, a code is taken the moment it is whole.
    for (QChar key : u"1112"_qs) {
        QTest::keyClick(search(), key.toLatin1());
        QTest::qWait(60);
    }
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"cake×2"_qs, u"coffee×3"_qs, u"tea×1"_qs}));
    EXPECT_EQ(search()->text(), u"2"_qs);
}

// Ringing up a cash sale in another currency: the lines go in that currency,
// the base amount at its rate; then a fresh cart and the focus back in the search.
TEST_F(SaleScreenTest, CashSaleIsRecordedInTheSaleCurrencyAndTheCartStartsAfresh)
{
    open();
    QComboBox* currency = screen->productArea()->currencyBox();
    ASSERT_TRUE(currency->isEnabled());
    tap(u"tea"_qs);
    tap(u"tea"_qs);
    panel()->discountField()->setFocus();
    QTest::keyClicks(panel()->discountField(), u"1.5"_qs);
    EXPECT_EQ(screen->discount(), 1.5);
    currency->setCurrentIndex(currency->findData(u"USD"_qs));
    Q_EMIT currency->activated(currency->currentIndex());
    EXPECT_EQ(screen->discount(), 0.0) << "a new currency starts the discount afresh";
    EXPECT_EQ(panel()->discountField()->text(), QString());
    EXPECT_EQ(test.preferences->getString(u"sale_currency_code"_qs), u"USD"_qs);
    EXPECT_EQ(panel()->line(0).computation->text(), u"2 × 0.00 = 0.00 د"_qs);

    // Dearer goods, so the amounts show in dollars.
    screen->cartPanel()->discountField()->clear();
    QTest::keyClicks(panel()->discountField(), u"0.0001"_qs);
    pay();
    const std::vector<LocalSaleEvent> recorded = events();
    ASSERT_EQ(recorded.size(), 1u);
    const LocalSaleEvent& sale = recorded.front();
    EXPECT_EQ(sale.currencyCode, u"USD"_qs);
    EXPECT_EQ(sale.exchangeRate, 7000.0);
    EXPECT_EQ(sale.paymentMethod, u"cash"_qs);
    EXPECT_EQ(sale.employeeId, u"e1"_qs);
    EXPECT_EQ(sale.discountAmount, 0.0001);
    EXPECT_EQ(sale.totalAmount, 0.0) << "2 × 2.5/7000 rounds each line to 0.00";
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Success);
    EXPECT_EQ(snack().currentText(), u"تم إتمام البيع بنجاح. الفاتورة #: \u2066"_qs + sale.invoiceNumber + u"\u2069"_qs);
    EXPECT_TRUE(screen->cart().empty());
    EXPECT_EQ(panel()->discountField()->text(), QString());
    EXPECT_EQ(screen->saleCurrencyCode(), u"USD"_qs) << "the currency stays";
    EXPECT_TRUE(waitUntil([&] { return search()->hasFocus(); }));
}

TEST_F(SaleScreenTest, CashSaleInTheBaseCurrencyStoresItsBaseAmount)
{
    open();
    tap(u"cake"_qs);
    tap(u"water"_qs);
    tap(u"water"_qs);
    QTest::keyClicks(panel()->discountField(), u"0.35"_qs);
    EXPECT_EQ(panel()->netText(), u"5.00 ج"_qs);
    pay();
    const std::vector<LocalSaleEvent> recorded = events();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded.front().totalAmount, 5.0);
    EXPECT_EQ(recorded.front().baseAmount, 5.0);
    EXPECT_EQ(recorded.front().currencyCode, u"SDG"_qs);
    EXPECT_EQ(recorded.front().discountAmount, 0.35);
}

// A discount text that is no finite number counts as 0, up to the sale.
TEST_F(SaleScreenTest, UnreadableDiscountReachesTheSaleAsZero)
{
    open();
    for (const char* text : {"1e999", "nan", "inf", "abc", "-"}) {
        SCOPED_TRACE(text);
        panel()->discountField()->clear();
        QTest::keyClicks(panel()->discountField(), QString::fromLatin1(text));
        EXPECT_EQ(screen->discount(), 0.0);
    }
    tap(u"tea"_qs);
    pay();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events().front().discountAmount, 0.0);
    EXPECT_EQ(events().front().totalAmount, 2.5);
}

// The bank dialog takes the details of a transfer; cancelled, nothing is
// written and the cart, discount and method stay as they were.
TEST_F(SaleScreenTest, BankTransferTakesTheDialogsDetailsAndACancelWritesNothing)
{
    open();
    tap(u"coffee"_qs);
    QTest::keyClicks(panel()->discountField(), u"1"_qs);
    panel()->bankOption()->click();
    panel()->payButton()->click();
    auto* dialog = openDialog<BankPaymentDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->amountField()->text(), u"3.00"_qs) << "the amount due";
    dialog->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(lineIds(screen->cart()), QStringList{u"coffee×1"_qs});
    EXPECT_EQ(screen->discount(), 1.0);
    EXPECT_EQ(screen->paymentMethod(), u"bank_transfer"_qs);
    EXPECT_TRUE(panel()->payButton()->isEnabled());
    EXPECT_TRUE(snack().currentText().isEmpty());

    panel()->payButton()->click();
    dialog = openDialog<BankPaymentDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->referenceField()->setText(u" 778899 "_qs);
    dialog->confirmManualButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events().front().paymentMethod, u"bank_transfer"_qs);
    EXPECT_EQ(events().front().bankAccount, u"البنك العربي - رئيسي"_qs);
    EXPECT_EQ(events().front().transactionRef, u"778899"_qs);
    EXPECT_EQ(screen->paymentMethod(), u"cash"_qs) << "a fresh cart pays cash";
}

// The stock policy with a restaurant that is short of something.
TEST_F(SaleScreenTest, StockPolicyDecidesWhatAShortageDoes)
{
    const struct {
        const char* policy; // nullptr: none stored
        const char* answer; // to the warning; nullptr: no warning expected
        bool asked;
        bool recorded;
        QString snack;
    } cases[] = {
        {"BLOCK", nullptr, true, false, u"لا يمكن إتمام البيع - مخزون غير كافٍ:\nسكر: المتاح 500 g والمطلوب 1.2 kg\nحليب: المتاح 0 mL والمطلوب 200 mL"_qs},
        {"WARN", "continue", true, true, {}},
        {"WARN", "cancel", true, false, {}},
        {nullptr, "outside", true, false, {}},
        {"SOMETHING", "continue", true, true, {}},
        {"ALLOW", nullptr, false, true, {}},
    };
    restaurant->shortages = {u"سكر: المتاح 500 g والمطلوب 1.2 kg"_qs, u"حليب: المتاح 0 mL والمطلوب 200 mL"_qs};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.policy ? c.policy : "none") + " " + (c.answer ? c.answer : ""));
        if (c.policy)
            test.preferences->setString(u"rs_stock_policy"_qs, QString::fromLatin1(c.policy));
        else
            test.preferences->remove(u"rs_stock_policy"_qs);
        restaurant->calls = 0;
        const size_t before = events().size();
        open();
        tap(u"tea"_qs);
        tap(u"cake"_qs);
        tap(u"tea"_qs);
        panel()->payButton()->click();
        if (c.answer) {
            auto* warning = openDialog<ConfirmDialog>();
            ASSERT_NE(warning, nullptr);
            EXPECT_EQ(warning->titleLabel()->text(), u"تحذير: مخزون غير كافٍ"_qs);
            EXPECT_EQ(warning->textLabel()->text(), restaurant->shortages.join(u'\n'));
            const QString answer = QString::fromLatin1(c.answer);
            if (answer == u"continue")
                warning->confirmButton()->click();
            else if (answer == u"cancel")
                warning->cancelButton()->click();
            else
                QTest::mouseClick(warning, Qt::LeftButton, {}, QPoint(3, 3));
        }
        ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
        EXPECT_EQ(restaurant->calls, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(restaurant->lastLines,
                      (std::vector<CartStockLine>{{u"tea"_qs, 2.0}, {u"cake"_qs, 1.0}}));
        }
        EXPECT_EQ(events().size(), before + (c.recorded ? 1 : 0));
        if (!c.snack.isEmpty()) {
            EXPECT_EQ(snack().currentText(), c.snack);
            EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Error);
        }
        EXPECT_EQ(screen->cart().empty(), c.recorded);
        EXPECT_TRUE(panel()->payButton()->isEnabled() || c.recorded);
    }
}

// One invoice per category in the order of first item, each to the printer
// named for it (the default one when none is), then the customer's copy.
TEST_F(SaleScreenTest, PrintsOneInvoicePerCategoryThenTheCustomerCopy)
{
    test.preferences->setString(u"category_printers"_qs, uR"({"drinks":"kitchen","uncategorized":"bar"})"_qs);
    test.preferences->setString(u"customer_receipt_printer"_qs, u"front"_qs);
    for (bool customerCopy : {true, false}) {
        SCOPED_TRACE(customerCopy);
        printers->jobs.clear();
        open();
        tap(u"cake"_qs);
        tap(u"water"_qs);
        tap(u"tea"_qs);
        tap(u"coffee"_qs);
        if (!customerCopy)
            panel()->customerReceiptBox()->click();
        pay();
        QStringList sentTo;
        for (const SentJob& job : printers->jobs)
            sentTo << job.printerName;
        QStringList expected{u"counter"_qs, u"bar"_qs, u"kitchen"_qs};
        if (customerCopy)
            expected << u"front"_qs;
        EXPECT_EQ(sentTo, expected);
        EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Success);
    }
}

// Errors on the way never leave the pay button off; a sale that was recorded
// is reported as recorded even when its printing failed.
TEST_F(SaleScreenTest, ErrorsLeaveThePayButtonOnAndARecordedSaleIsNeverAFailure)
{
    open();
    tap(u"tea"_qs);

    restaurant->error = u"disk I/O error"_qs;
    pay();
    EXPECT_EQ(snack().currentText(), u"تعذّر التحقق من المخزون: disk I/O error"_qs);
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Error);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(panel()->payButton()->isEnabled());
    restaurant->error.reset();

    LocalShiftsCompanion closed;
    closed.status = u"closed"_qs;
    await(db().update(db().localShifts().id.equals(u"shift-1"_qs), closed));
    pay();
    EXPECT_EQ(snack().currentText(), u"خطأ أثناء حفظ الفاتورة: Exception: لا توجد وردية مفتوحة. الرجاء فتح وردية أولاً."_qs);
    EXPECT_EQ(screen->cart().size(), 1u) << "the cart stays";
    EXPECT_TRUE(panel()->payButton()->isEnabled());

    // Fonts that cannot be loaded make every print raise.
    openShift(u"shift-2"_qs);
    test.app->providers().printerService.override([this] {
        return std::make_shared<PrinterService>(printers, dialog, std::make_shared<SystemClock>(),
                                                ReceiptFontFiles{u"/missing/regular.ttf"_qs, u"/missing/bold.ttf"_qs});
    });
    pay();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Warning);
    EXPECT_TRUE(snack().currentText().startsWith(u"تم حفظ البيع، الفاتورة #: \u2066"_qs + events().front().invoiceNumber + u"\u2069"_qs
                                                  + u"، لكن تعذّرت الطباعة: "_qs))
        << snack().currentText().toStdString();
    EXPECT_TRUE(screen->cart().empty()) << "a recorded sale leaves a fresh cart";
    tap(u"tea"_qs);
    EXPECT_TRUE(panel()->payButton()->isEnabled());
}

// While a sale is rung up (here: its print dialog is up) its cart is the
// sale's, cleared once the sale ends: a product pressed or scanned, a line's
// buttons and the clear button change nothing, and a reader hears why rather
// than a change the clearing then takes back.
TEST_F(SaleScreenTest, TheCartHoldsWhileItsSaleIsRungUp)
{
    auto held = std::make_shared<HeldPrintDialog>();
    test.app->providers().printerService.override([held] {
        auto none = std::make_shared<FakePrinterBackend>(); // every invoice goes through the dialog
        return std::make_shared<PrinterService>(none, held);
    });
    open();
    tap(u"tea"_qs);
    panel()->customerReceiptBox()->click(); // one invoice, one dialog
    panel()->payButton()->click();
    ASSERT_TRUE(waitUntil([&] { return held->opened == 1; }));
    ASSERT_EQ(events().size(), 1u);

    // The sale's lines stay as they are: a change to them is refused, and said.
    const QString heldText = u"جارٍ إتمام البيع، لم تتغير السلة"_qs;
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a line's plus", [&] { panel()->line(0).plus->click(); }},
        {"a line removed", [&] { panel()->line(0).remove->click(); }},
        {"the cart cleared", [&] { panel()->clearButton()->click(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        EXPECT_EQ(lineIds(screen->cart()), QStringList{u"tea×1"_qs});
        EXPECT_EQ(panel()->view().items.size(), 1u);
        EXPECT_TRUE(waitUntil([&] { return screen->announcement()->text() == heldText; }))
            << screen->announcement()->text().toStdString();
    }
    // A product pressed or scanned meanwhile goes into the cart once the
    // sale has ended, as the cashier is told at once; the scanned code
    // leaves the search field only once it is kept.
    const std::tuple<const char*, std::function<void()>, QString> kept[] = {
        {"a product pressed", [&] { tap(u"coffee"_qs); }, u"جارٍ إتمام البيع: يُضاف «قهوة» إلى السلة بعد انتهائه"_qs},
        {"a barcode scanned", [&] { search()->setText(u"222"_qs); }, u"جارٍ إتمام البيع: يُضاف «كعكة» إلى السلة بعد انتهائه"_qs},
    };
    for (const auto& [name, keep, told] : kept) {
        SCOPED_TRACE(name);
        keep();
        EXPECT_EQ(lineIds(screen->cart()), QStringList{u"tea×1"_qs});
        EXPECT_TRUE(waitUntil([&] { return snack().currentText() == told; })) << snack().currentText().toStdString();
        EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Warning);
    }
    EXPECT_EQ(search()->text(), QString());
    held->answer(true);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(await(db().get(db::select(db().localSaleItems()))).size(), 1u) << "the sale holds its own line only";
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"coffee×1"_qs, u"cake×1"_qs})) << "the next sale holds what was kept";
    tap(u"coffee"_qs);
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"coffee×2"_qs, u"cake×1"_qs})) << "a fresh cart takes products again";
}

// A scan typed right behind F1, before the products are read (a large
// catalogue takes a moment), is looked up once they are: its product is in
// the cart, and nothing was said to match nothing meanwhile.
TEST_F(SaleScreenTest, AScanBeforeTheProductsAreReadIsLookedUpOnceTheyAre)
{
    DatabaseHold hold(db());
    QWidget& window = openBeforeTheProductsAreRead();
    // A scanner's keys, 10 ms apart by their stamps, whatever the pace the
    // test runs at.
    quint32 stamp = 70000;
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_1, Qt::Key_1, Qt::Key_2, Qt::Key_Return})
        typeStamped(window, key, stamp += 10);
    EXPECT_EQ(screen->announcement()->text(), QString()) << "said before the products were read";
    hold.letGo();
    EXPECT_TRUE(waitUntil([&] { return lineIds(screen->cart()) == QStringList{u"coffee×1"_qs}; }))
        << lineIds(screen->cart()).join(u", ").toStdString();
    EXPECT_EQ(search()->text(), QString());
}

// Scans one after the other before the products are read each wait on
// their own, not run together in the search field ("222999"): once the
// products are read each is looked up in the order it came, and what each
// did is said in that order, a code that added nothing by its code. A
// person's letter typed between them stays in the field as their search;
// a scan after the products came follows the ones that waited.
TEST_F(SaleScreenTest, ScansBeforeTheProductsAreReadAreEachLookedUpInTurn)
{
    DatabaseHold hold(db());
    QWidget& window = openBeforeTheProductsAreRead();
    quint32 stamp = 70000;
    // Its first key 100 ms ahead of the rest, as a busy machine hands it on.
    scanStamped(window, u"222"_qs, stamp, 1, 100);
    typeStamped(window, Qt::Key_A, stamp); // a person's letter, a second after the scan
    stamp += 1000;
    scanStamped(window, u"999"_qs, stamp);
    scanStamped(window, u"333"_qs, stamp, 1, 60);
    scanStamped(window, u"111"_qs, stamp, 1, 100);
    EXPECT_EQ(screen->announcement()->text(), QString()) << "said before the products were read";
    EXPECT_TRUE(screen->cart().empty());
    hold.letGo();
    EXPECT_TRUE(waitUntil([&] { return lineIds(screen->cart()) == QStringList{u"cake×1"_qs, u"tea×1"_qs}; }))
        << lineIds(screen->cart()).join(u", ").toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return screen->announcement()->text()
               == u"كعكة، الكمية 1، المستحق 3.34 ج. لا يوجد صنف بالباركود \u2066999\u2069. "
                  u"أكثر من صنف بالباركود \u2066333\u2069، لم يُضف أي منها. شاي، الكمية 1، المستحق 5.84 ج"_qs;
    })) << screen->announcement()->text().toStdString();
    EXPECT_EQ(search()->text(), u"A"_qs) << "the person's search";

    search()->clear();
    scanStamped(window, u"1112"_qs, stamp);
    EXPECT_EQ(lineIds(screen->cart()), (QStringList{u"cake×1"_qs, u"tea×1"_qs, u"coffee×1"_qs}));
}

// Scans that waited for products whose read failed are dropped, and the
// cashier is told which: rung up on a later read (another till's change),
// they would go into whatever cart is open then.
TEST_F(SaleScreenTest, ScansWaitingForAReadThatFailsAreDroppedAndSaid)
{
    DatabaseHold hold(db(), [](db::Session& session) {
        // A price that no read takes for one.
        session.customStatement(u"UPDATE local_products SET price = 'غالٍ' WHERE id = 'tea'"_qs);
    });
    QWidget& window = openBeforeTheProductsAreRead();
    quint32 stamp = 70000;
    scanStamped(window, u"222"_qs, stamp);
    scanStamped(window, u"1112"_qs, stamp, 1, 100);
    hold.letGo();
    EXPECT_TRUE(waitUntil([&] { return !screen->bodyMessage().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] {
        return snack().currentText()
               == u"تعذّرت قراءة الأصناف، فلم تُضف الباركودات الممسوحة: \u2066222\u2069، \u20661112\u2069"_qs;
    })) << snack().currentText().toStdString();
    EXPECT_EQ(snack().currentKind(), SnackBarHost::Kind::Error);

    await(db().run([](db::Session& session) {
        return session.customStatement(u"UPDATE local_products SET price = 2.5 WHERE id = 'tea'"_qs);
    }));
    EXPECT_TRUE(waitUntil([&] { return screen->bodyMessage().isEmpty() && !screen->isLoading(); }));
    EXPECT_TRUE(screen->cart().empty()) << lineIds(screen->cart()).join(u", ").toStdString();
}

// A scan is rung whole however its keys came, and leaves nothing in the
// search field to run on into the next: its first keys each ahead of the
// rest (a busy machine hands them on so), or the first five then a pause
// the screen saw. After a person's letter, or after a code that matched
// nothing (it stays in the field as the search it is), a scan is looked up
// on its own ("999111" is no code) and the field keeps what it held.
TEST_F(SaleScreenTest, EveryScanIsRungWholeHoweverItsKeysCame)
{
    await(db().insert(product(u"juice"_qs, u"عصير"_qs, 4.5, u"6290000001201"_qs, u"drinks"_qs)));
    const QString juice = u"6290000001201"_qs;
    struct Scanned {
        QString code;
        int alone = 0;      // its first keys, each on its own
        quint32 apart = 0;  // and this far ahead of the next
        bool pauseAfterFive = false;
    };
    const struct {
        const char* what;
        const char* before; // a person's letters, typed first, a second apart
        std::vector<Scanned> scans;
        QStringList cart;
        QString search;
        QString saidLast;
    } cases[] = {
        {"the first key ahead", "", {{u"1112"_qs, 1, 100}}, {u"coffee×1"_qs}, u""_qs, u"قهوة، الكمية 1، المستحق 4.00 ج"_qs},
        {"the first two keys ahead", "", {{juice, 2, 60}}, {u"juice×1"_qs}, u""_qs, u"عصير، الكمية 1، المستحق 4.50 ج"_qs},
        {"the first five keys ahead", "", {{juice, 5, 60}}, {u"juice×1"_qs}, u""_qs, u"عصير، الكمية 1، المستحق 4.50 ج"_qs},
        {"five keys, a pause, the rest", "", {{juice, 0, 0, true}}, {u"juice×1"_qs}, u""_qs,
         u"عصير، الكمية 1، المستحق 4.50 ج"_qs},
        {"after a person's letter", "A", {{u"222"_qs, 1, 100}}, {u"cake×1"_qs}, u"A"_qs, u"كعكة، الكمية 1، المستحق 3.34 ج"_qs},
        {"after a code that matched nothing", "", {{u"999"_qs}, {u"111"_qs, 1, 100}}, {u"tea×1"_qs}, u"999"_qs,
         u"شاي، الكمية 1، المستحق 2.50 ج"_qs},
        {"matching nothing after a code that matched nothing", "", {{u"999"_qs}, {u"998"_qs, 1, 100}}, {}, u"999"_qs,
         u"لا يوجد صنف بالباركود \u2066998\u2069"_qs},
        {"five of one code", "", {{juice, 1, 100}, {juice, 2, 60}, {juice}, {juice, 1, 40}, {juice, 5, 60}},
         {u"juice×5"_qs}, u""_qs, u"عصير، الكمية 5، المستحق 22.50 ج"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        QWidget& window = test.app->window();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(waitUntil([&] { return search()->hasFocus(); }));
        quint32 stamp = 70000;
        for (const char letter : std::string_view(c.before))
            typeStamped(window, Qt::Key(letter), stamp += 1000);
        stamp += 1000;
        for (const Scanned& scan : c.scans) {
            if (!scan.pauseAfterFive) {
                scanStamped(window, scan.code, stamp, scan.alone, scan.apart);
                continue;
            }
            for (const QChar digit : scan.code.left(5))
                typeStamped(window, Qt::Key(digit.unicode()), stamp += 10);
            // Long enough for the screen to see a pause, however busy.
            QTest::qWait(int(3 * KeyBurst::kPauseInGaps * 30));
            stamp += 100;
            scanStamped(window, scan.code.mid(5), stamp);
        }
        EXPECT_EQ(lineIds(screen->cart()), c.cart);
        EXPECT_EQ(search()->text(), c.search);
        EXPECT_TRUE(waitUntil([&] { return screen->announcement()->text().endsWith(c.saidLast); }))
            << screen->announcement()->text().toStdString();
    }
}

// A sale screen closed before its products are read rings up nothing of
// the scans that waited for them, and nothing is left to go wrong.
TEST_F(SaleScreenTest, ScansWaitingForAClosedScreenAreDropped)
{
    DatabaseHold hold(db());
    QWidget& window = openBeforeTheProductsAreRead();
    quint32 stamp = 70000;
    for (const QString& code : {u"222"_qs, u"111"_qs})
        scanStamped(window, code, stamp);
    QPointer<SaleScreen> closed(screen);
    test.app->router().go(u"/home"_qs);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !closed;
    }));
    hold.letGo();
    // The products' list, read now, reaches no screen.
    await(db().get(db::select(db().localProducts())));
    QCoreApplication::processEvents();
    EXPECT_TRUE(events().empty());
}

// Two presses before the first sale is recorded, or a held key on the
// button, record one sale.
TEST_F(SaleScreenTest, RepeatedPressesOnPayRecordOneSale)
{
    open();
    tap(u"tea"_qs);
    QTest::mouseDClick(panel()->payButton(), Qt::LeftButton);
    panel()->payButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }, 15000));
    QTest::qWait(50);
    EXPECT_EQ(events().size(), 1u);

    tap(u"tea"_qs);
    panel()->payButton()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i)
        QTest::keyPress(panel()->payButton(), Qt::Key_Space, Qt::NoModifier);
    QTest::keyRelease(panel()->payButton(), Qt::Key_Space);
    QTest::keyClick(panel()->payButton(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }, 15000));
    QTest::qWait(50);
    EXPECT_EQ(events().size(), 2u);
}

// With nobody signed in the pay button does nothing at all.
TEST_F(SaleScreenTest, PayWithNobodySignedInDoesNothing)
{
    open();
    tap(u"tea"_qs);
    test.app->providers().currentUser.set(std::nullopt);
    panel()->payButton()->click();
    QTest::qWait(50);
    EXPECT_FALSE(screen->isSubmitting());
    EXPECT_EQ(restaurant->calls, 0);
    EXPECT_TRUE(events().empty());
}
