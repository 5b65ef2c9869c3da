#include "sale_fixture.h"

#include "screens/sale/key_burst.h"
#include "support/async.h"
#include "support/stamped_keys.h"
#include "ui/number_field.h"
#include "widgets/bank_payment_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpontaneKeyEvent>

#include <deque>
#include <memory>
#include <thread>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

CartItem line(const QString& id, double price, double quantity)
{
    return CartItem{.productId = id, .name = id, .unitPrice = price, .quantity = quantity, .unit = u"piece"_qs};
}

CartPanelView viewOf(std::vector<CartItem> items, double discount = 0)
{
    return CartPanelView{.items = std::move(items), .discount = discount, .saleCurrencySymbol = u"ج"_qs};
}

} // namespace

// The amounts the panel shows: lines rounded before they are summed, the
// discount row only for a discount above 0, a net never below 0.
TEST(CartPanel, ShowsTheAmountsOfItsLines)
{
    const struct {
        const char* name;
        std::vector<CartItem> items;
        double discount;
        QString subtotal, discountRow, net;
    } cases[] = {
        {"empty", {}, 0, u"0.00 ج"_qs, {}, u"0.00 ج"_qs},
        {"halves round up per line", {line(u"a"_qs, 3.335, 1), line(u"b"_qs, 1.005, 2)}, 0, u"5.35 ج"_qs, {}, u"5.35 ج"_qs},
        {"discount above the subtotal", {line(u"a"_qs, 3.5, 2)}, 10, u"7.00 ج"_qs, u"\u2066-10.00\u2069 ج"_qs, u"0.00 ج"_qs},
        {"negative discount", {line(u"a"_qs, 3.5, 2)}, -5, u"7.00 ج"_qs, {}, u"12.00 ج"_qs},
        {"net rounded as the sale records it", {line(u"a"_qs, 10, 1)}, 0.005, u"10.00 ج"_qs, u"\u2066-0.01\u2069 ج"_qs, u"10.00 ج"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CartPanel panel;
        panel.setView(viewOf(c.items, c.discount));
        EXPECT_EQ(panel.subtotalText(), c.subtotal);
        EXPECT_EQ(panel.discountText(), c.discountRow);
        EXPECT_EQ(panel.netText(), c.net);
        EXPECT_EQ(panel.payButton()->isEnabled(), !c.items.empty());
        EXPECT_EQ(panel.clearButton()->isEnabled(), !c.items.empty());
    }
    CartPanel panel;
    panel.setView(viewOf({line(u"a"_qs, 2.5, 3)}));
    EXPECT_EQ(panel.line(0).computation->text(), u"3 × 2.50 = 7.50 ج"_qs);
}

// What the discount field reports, and when the panel rewrites it: never
// while the cashier types, always when the screen resets the discount.
TEST(CartPanel, DiscountFieldReportsFiniteNumbersAndFollowsResets)
{
    const struct {
        const char* text;
        double reported;
    } typed[] = {{"5", 5}, {"-5", -5}, {"abc", 0}, {"", 0}, {"-", 0}, {"1e999", 0}, {"nan", 0}, {"2.5", 2.5}};
    double reported = -1;
    CartPanel panel; // goes first, with its connection
    QObject::connect(&panel, &CartPanel::discountChanged, &panel, [&](double value) {
        reported = value;
        CartPanelView view = panel.view();
        view.discount = value;
        panel.setView(view); // the screen answers each report
    });
    panel.setView(viewOf({line(u"a"_qs, 7, 1)}));
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        panel.discountField()->clear();
        QTest::keyClicks(panel.discountField(), QString::fromLatin1(t.text));
        EXPECT_EQ(reported, t.reported);
        EXPECT_EQ(panel.discountField()->text(), QString::fromLatin1(t.text)) << "typing is never rewritten";
    }
    panel.setView(viewOf({line(u"a"_qs, 7, 1)}, 0));
    EXPECT_EQ(panel.discountField()->text(), QString()) << "a reset empties the field";
    panel.setView(viewOf({line(u"a"_qs, 7, 1)}, 5));
    EXPECT_EQ(panel.discountField()->text(), u"5.0"_qs);
}

TEST(CartPanel, PayStaysOffWhileASubmissionRunsEvenWhenLinesArrive)
{
    CartPanel panel;
    CartPanelView view = viewOf({line(u"a"_qs, 1, 1)});
    view.isSubmitting = true;
    panel.setView(view);
    EXPECT_FALSE(panel.payButton()->isEnabled());
    EXPECT_TRUE(panel.payButton()->isBusy());
    view.items.push_back(line(u"b"_qs, 2, 1));
    panel.setView(view);
    EXPECT_FALSE(panel.payButton()->isEnabled());
}

// Keys closer together than the gap are a burst (the gap here is long, so
// that every key counts as a reader's): it settles once, before what it
// ended in is told, wherever it went; a person's single key and Enter are
// no burst.
TEST(KeyBurst, SettlesOnceBeforeWhatItEndedIn)
{
    QWidget screen;
    auto* search = new QLineEdit(&screen);
    auto* other = new QLineEdit(&screen);
    other->move(0, 40);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    KeyBurst burst(&screen, search, std::chrono::hours(1));
    QStringList told;
    QObject::connect(&burst, &KeyBurst::scanned, [&](const Scan& scan) {
        told << (scan.intoSearch ? u"ended"_qs : u"strayed "_qs + scan.code());
    });
    QObject::connect(&burst, &KeyBurst::settled, [&] { told << u"settled"_qs; });

    other->setText(u"5"_qs);
    other->setFocus();
    QTest::keyClicks(other, u"123"_qs);
    EXPECT_TRUE(burst.isRunningAnywhere());
    EXPECT_FALSE(burst.isRunning());
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(told, (QStringList{u"settled"_qs, u"strayed 123"_qs}));
    EXPECT_EQ(other->text(), u"5"_qs);
    EXPECT_FALSE(burst.isRunningAnywhere());

    told.clear();
    search->setFocus();
    QTest::keyClicks(search, u"45"_qs);
    EXPECT_TRUE(burst.isRunning());
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(told, (QStringList{u"settled"_qs, u"ended"_qs}));

    told.clear();
    QTest::keyClick(search, '7');
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(told.isEmpty()) << told.join(u", ").toStdString();
}

namespace {

// Holds back every key the system gives a window and hands it on when told,
// as a screen reader's bridge does until the reader has answered for it.
class HeldKeys : public QObject {
public:
    HeldKeys() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && event->spontaneous()
            && watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            held.push_back({watched, std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(),
                                                                 key->text())});
            return true;
        }
        return false;
    }

    // Hands on the oldest key held.
    void handOn()
    {
        auto [window, key] = std::move(held.front());
        held.pop_front();
        QCoreApplication::sendEvent(window, key.get());
    }

    std::deque<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held;
};

} // namespace

// A code typed at a scanner's pace, whose keys a reader's bridge hands on
// one by one far apart, is still a burst: it goes to the search field.
TEST(KeyBurst, TimesKeysAsTheSystemGaveThemNotAsABridgeHandsThemOn)
{
    HeldKeys bridge; // before the burst, which then sees each key first
    QWidget screen;
    auto* search = new QLineEdit(&screen);
    auto* other = new QPushButton(u"+"_qs, &screen);
    other->move(0, 40);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    const std::chrono::milliseconds gap(100);
    KeyBurst burst(&screen, search, gap);
    QStringList strayed;
    QObject::connect(&burst, &KeyBurst::scanned, [&](const Scan& scan) {
        if (!scan.intoSearch)
            strayed << scan.code();
    });

    other->setFocus();
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_Return})
        QTest::keyClick(screen.windowHandle(), key);
    ASSERT_EQ(bridge.held.size(), 8u);
    while (!bridge.held.empty()) {
        QTest::qWait(int(gap.count() * 3 / 2)); // the reader's pace, slower than the gap
        bridge.handOn();
    }
    EXPECT_EQ(strayed, QStringList{u"123"_qs});
}


// The keys count as they were typed, whenever the screen takes them: a
// person's keys taken together after a busy moment are no burst; a
// scanner's keys are one across the stamps' wrap; keys whose later stamp is
// not ahead of the earlier one are no burst.
TEST(KeyBurst, KeysAreTimedByTheSystemsStamps)
{
    QWidget screen;
    auto* search = new QLineEdit(&screen);
    auto* discount = new QLineEdit(&screen);
    discount->move(0, 40);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    KeyBurst burst(&screen, search, std::chrono::milliseconds(30));
    QStringList strayed;
    QObject::connect(&burst, &KeyBurst::scanned, [&](const Scan& scan) {
        if (!scan.intoSearch)
            strayed << scan.code();
    });

    const struct {
        const char* what;
        quint32 first;
        quint32 apart;
        QStringList strayed;
    } cases[] = {
        {"a person, 150 ms apart", 100000, 150, {}},
        {"a scanner, 10 ms apart", 200000, 10, {u"12"_qs}},
        {"a scanner across the wrap", 0xFFFFFFF8u, 10, {u"12"_qs}},
        // Only keys a short gap apart forward make a burst.
        {"a stamp going back", 300000, quint32(-10), {}},
        {"2^31 ms apart", 400000, 0x80000000u, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strayed.clear();
        discount->clear();
        discount->setFocus();
        // Taken in one go, as a busy screen takes what waited.
        typeStamped(screen, Qt::Key_1, c.first);
        typeStamped(screen, Qt::Key_2, c.first + c.apart);
        typeStamped(screen, Qt::Key_Return, c.first + 2 * c.apart);
        EXPECT_EQ(strayed, c.strayed);
        EXPECT_EQ(discount->text(), c.strayed.isEmpty() ? u"12"_qs : QString());
    }
}

// A scan whose second half waited while the screen was busy is one code,
// looked up once when it ends: the pause that ended it is not a pause of
// the scanner's.
TEST(KeyBurst, AScanHeldUpByABusyScreenEndsOnce)
{
    QWidget screen;
    auto* search = new QLineEdit(&screen);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    const std::chrono::milliseconds gap(30);
    KeyBurst burst(&screen, search, gap);
    QStringList ended;
    QObject::connect(&burst, &KeyBurst::scanned, [&] { ended << search->text(); });

    search->setFocus();
    typeStamped(screen, Qt::Key_1, 5000);
    typeStamped(screen, Qt::Key_2, 5010);
    ASSERT_TRUE(burst.isRunning());
    // Busy well past the pause that ends a burst; the scanner's next keys
    // wait meanwhile, and are taken after whatever was due.
    std::this_thread::sleep_for(gap * (2 * KeyBurst::kPauseInGaps));
    QCoreApplication::processEvents();
    typeStamped(screen, Qt::Key_3, 5020);
    typeStamped(screen, Qt::Key_4, 5030);
    typeStamped(screen, Qt::Key_Return, 5040);
    EXPECT_EQ(ended, QStringList{u"1234"_qs});
}

TEST(ProductCard, UnitLabels)
{
    const std::pair<const char*, QString> units[] = {{"piece", u"قطعة"_qs}, {"kg", u"كغم"_qs}, {"box", u"كغم"_qs}, {"", u"كغم"_qs}};
    for (const auto& [unit, label] : units)
        EXPECT_EQ(ProductCard::unitLabel(QString::fromLatin1(unit)), label) << unit;
    EXPECT_EQ(ProductCard::priceText(3.335), u"3.33 ج"_qs);
}

namespace {

struct BankDialogTest : ::testing::Test {
    QPointer<BankPaymentDialog> dialog;
    std::optional<BankPayment> confirmed;
    bool finished = false;
    QWidget page; // goes first, with the dialog and its connections

    void open(std::chrono::milliseconds first = std::chrono::seconds(4), std::chrono::milliseconds second = std::chrono::seconds(3))
    {
        page.resize(800, 600);
        page.show();
        dialog = new BankPaymentDialog(&page, 12.5, first, second);
        QObject::connect(dialog, &QDialog::accepted, &page, [this] { confirmed = dialog->payment(); });
        QObject::connect(dialog, &QDialog::finished, &page, [this] { finished = true; });
        dialog->open();
    }
};

} // namespace

// The manual form: its result, and the texts of what it refuses.
TEST_F(BankDialogTest, ManualFormGivesTheDetailsOrSaysWhatIsMissing)
{
    const struct {
        const char* subAccount;
        const char* reference;
        const char* amount;
        QStringList errors;
        QString account;
    } cases[] = {
        {"", "  TX-1 ", nullptr, {}, u"البنك العربي - رئيسي"_qs},
        {" 0790 ", "TX-1", "12", {}, u"البنك العربي - 0790"_qs},
        {"", "   ", nullptr, {u"الرجاء إدخال رقم العملية لإثبات التحويل"_qs}, {}},
        {"", "TX-1", "12,5", {u"الرجاء إدخال رقم صحيح"_qs}, {}},
        {"", "TX-1", "abc", {u"الرجاء إدخال رقم صحيح"_qs}, {}},
        {"", "TX-1", "", {u"الرجاء إدخال المبلغ"_qs}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + "|" + (c.amount ? c.amount : "due"));
        confirmed.reset();
        open();
        EXPECT_EQ(dialog->amountField()->text(), u"12.50"_qs);
        dialog->subAccountField()->setText(QString::fromUtf8(c.subAccount));
        dialog->referenceField()->setText(QString::fromUtf8(c.reference));
        if (c.amount)
            dialog->amountField()->setText(QString::fromUtf8(c.amount));
        dialog->confirmManualButton()->click();
        EXPECT_EQ(dialog->formErrors(), c.errors);
        if (c.errors.isEmpty()) {
            ASSERT_TRUE(confirmed);
            EXPECT_EQ(confirmed->bankAccount, c.account);
            EXPECT_EQ(confirmed->transactionRef, u"TX-1"_qs);
        } else {
            EXPECT_FALSE(confirmed);
            EXPECT_TRUE(dialog->isVisible());
            dialog->cancelButton()->click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete dialog;
    }
}

// The reading: confirmable only once done, with the amount due; a stop
// leaves it idle for good; a closed dialog leaves nothing running.
TEST_F(BankDialogTest, ReadingRunsItsStepsUnlessStoppedOrClosed)
{
    using namespace std::chrono_literals;
    open(40ms, 30ms);
    dialog->readingTab()->click();
    EXPECT_FALSE(dialog->confirmReadingButton()->isEnabled());
    dialog->startButton()->click();
    EXPECT_EQ(dialog->statusText(), u"انتظار اتصال الهاتف على المنفذ المحلى 8080..."_qs);
    ASSERT_TRUE(waitUntil([&] { return dialog->reading() == BankPaymentDialog::Reading::Received; }));
    EXPECT_FALSE(dialog->confirmReadingButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return dialog->reading() == BankPaymentDialog::Reading::Done; }));
    EXPECT_EQ(dialog->statusText(), u"تم تحليل إشعار التحويل بنجاح!"_qs);
    const QStringList extracted = dialog->extractedTexts();
    ASSERT_EQ(extracted.size(), 3);
    EXPECT_EQ(extracted[0], u"البنك العربي"_qs);
    EXPECT_TRUE(QRegularExpression(u"^TXN-10[0-6]\\d{3}$"_qs).match(extracted[1]).hasMatch()) << extracted[1].toStdString();
    EXPECT_EQ(extracted[2], u"12.50 ج"_qs);

    // Again, stopped halfway: nothing follows.
    dialog->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->reading() == BankPaymentDialog::Reading::Received; }));
    dialog->stopButton()->click();
    const QString status = dialog->statusText();
    QTest::qWait(120);
    EXPECT_EQ(dialog->reading(), BankPaymentDialog::Reading::Idle);
    EXPECT_EQ(dialog->statusText(), status);
    EXPECT_FALSE(dialog->confirmReadingButton()->isEnabled());

    dialog->startButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->reading() == BankPaymentDialog::Reading::Done; }));
    dialog->confirmReadingButton()->click();
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->bankAccount, u"البنك العربي"_qs);
    EXPECT_EQ(confirmed->amount, 12.5);

    // Closed during a reading: its timers go with it.
    confirmed.reset();
    open(40ms, 30ms);
    dialog->startReading();
    dialog->cancelButton()->click();
    EXPECT_TRUE(finished);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete dialog;
    QTest::qWait(120); // past both steps: nothing may fire into the gone dialog
    EXPECT_FALSE(confirmed);
}

TEST(RestaurantService, StockPolicyIsTheStoredOneOrWarn)
{
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.filePath(u"r.db"_qs));
    auto prefs = PreferencesStore::inMemory();
    auto service = std::make_shared<RestaurantService>(db, prefs, u"t1"_qs);
    EXPECT_EQ(service->stockPolicy(), u"WARN"_qs);
    for (const char* stored : {"BLOCK", "WARN", "ALLOW"}) {
        prefs->setString(u"rs_stock_policy"_qs, QString::fromLatin1(stored));
        EXPECT_EQ(service->stockPolicy(), QString::fromLatin1(stored));
    }
    prefs->setInt(u"rs_stock_policy"_qs, 3);
    EXPECT_EQ(service->stockPolicy(), u"WARN"_qs) << "a value of another type counts as none";
    EXPECT_EQ(std::make_shared<RestaurantService>(db, nullptr, std::nullopt)->stockPolicy(), u"WARN"_qs);
    EXPECT_TRUE(await(service->shortagesForCart({{u"p1"_qs, 2.0}})).isEmpty());
}

using SaleLayoutTest = SaleScreenFixture;

// The panes by the body's width, and the narrow toggle.
TEST_F(SaleLayoutTest, PanesFollowTheWidth)
{
    const std::pair<int, SaleScreen::Band> bands[] = {{599, SaleScreen::Band::Narrow}, {600, SaleScreen::Band::Medium},
                                                       {999, SaleScreen::Band::Medium}, {1000, SaleScreen::Band::Wide}};
    for (const auto& [width, band] : bands)
        EXPECT_EQ(SaleScreen::bandFor(width), band) << width;

    open({400, 760});
    EXPECT_EQ(screen->band(), SaleScreen::Band::Narrow);
    EXPECT_TRUE(screen->isProductAreaShown());
    EXPECT_FALSE(screen->isCartShown());
    tap(u"tea"_qs);
    tap(u"cake"_qs);
    EXPECT_TRUE(screen->isProductAreaShown()) << "adding does not switch panes";
    EXPECT_EQ(screen->cartToggle()->text(), u"السلة (2)"_qs);
    screen->cartToggle()->click();
    EXPECT_TRUE(screen->isCartShown());
    EXPECT_FALSE(screen->isProductAreaShown());

    test.app->window().resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return screen->band() == SaleScreen::Band::Wide; }));
    EXPECT_TRUE(screen->isCartShown());
    EXPECT_TRUE(screen->isProductAreaShown());
    EXPECT_FALSE(screen->cartToggle()->isVisibleTo(screen));
}

// The chips: "الكل" stays selected when tapped again, the favourites and a
// category exclude each other, and an empty favourites list says so.
TEST_F(SaleLayoutTest, FilterChipsAndTheirMessages)
{
    open();
    FilterBar* filters = screen->productArea()->filterBar();
    const auto shown = [&] { return grid()->model()->rowCount(); };
    filters->allChip()->click();
    EXPECT_TRUE(filters->allChip()->isChecked());
    EXPECT_EQ(shown(), 6);
    filters->categoryChip(u"drinks"_qs)->click();
    EXPECT_EQ(shown(), 2);
    EXPECT_FALSE(filters->allChip()->isChecked());
    filters->favoritesChip()->click();
    EXPECT_FALSE(filters->categoryChip(u"drinks"_qs)->isChecked());
    EXPECT_EQ(screen->productArea()->emptyText(),
              u"لا توجد أصناف مفضلة بعد. اضغط على النجمة ☆ على أي صنف لإضافته للمفضلة"_qs);
    test.app->providers().favorites.read()->toggle(u"cake"_qs);
    EXPECT_EQ(shown(), 1);
    filters->categoryChip(u"drinks"_qs)->click();
    EXPECT_FALSE(filters->favoritesChip()->isChecked());
    search()->setText(u"لا شيء"_qs);
    EXPECT_EQ(screen->productArea()->emptyText(), u"لا توجد أصناف مطابقة للبحث أو الفلتر المختار"_qs);
    filters->categoryChip(u"drinks"_qs)->click(); // unselected: all categories
    EXPECT_TRUE(filters->allChip()->isChecked());
}

// The currency choice: disabled with the base alone; an unknown stored code
// makes the base active.
TEST_F(SaleLayoutTest, CurrencyChoiceFollowsTheBook)
{
    test.preferences->setString(u"currencies_json"_qs, u"[]"_qs);
    test.preferences->setString(u"sale_currency_code"_qs, u"EUR"_qs);
    open();
    QComboBox* currency = screen->productArea()->currencyBox();
    EXPECT_FALSE(currency->isEnabled());
    EXPECT_EQ(currency->currentData().toString(), u"SDG"_qs);
    tap(u"tea"_qs);
    EXPECT_EQ(panel()->line(0).computation->text(), u"1 × 2.50 = 2.50 ج"_qs);
    test.preferences->setString(u"currencies_json"_qs, uR"([{"code":"EUR","name":"يورو","symbol":"€","rate":2}])"_qs);
    EXPECT_TRUE(currency->isEnabled());
    EXPECT_EQ(currency->currentData().toString(), u"EUR"_qs);
    EXPECT_EQ(panel()->line(0).computation->text(), u"1 × 1.25 = 1.25 €"_qs);
}
