// The sale screen driven the way a shop drives it: quick taps, the mouse
// wheel, a barcode reader typing wherever the focus is, the keyboard and a
// screen reader's actions.

#include "sale_fixture.h"

#include "screens/sale/filter_bar.h"
#include "ui/live_announcement.h"
#include "widgets/bank_payment_dialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QPushButton>
#include <QWheelEvent>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

using CashierInputTest = SaleScreenFixture;

QStringList cartLines(const std::vector<CartItem>& cart)
{
    QStringList lines;
    for (const CartItem& item : cart)
        lines << item.productId + u'×' + QString::number(item.quantity);
    return lines;
}

// What a screen reader does to a control: one of its accessible actions.
void readerDoes(QObject* control, const QString& action)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    ASSERT_TRUE(face->actionInterface()->actionNames().contains(action));
    face->actionInterface()->doAction(action);
}

// Two taps on a card as quick as a double-click, through the window as a
// finger's would come.
void doubleTap(QWidget* viewport, QPoint at)
{
    QWidget* window = viewport->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(window, at));
}

// One notch of the wheel over the middle of a widget.
void wheelOver(QWidget* widget, int notches)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

// The second of two quick taps is a tap like the first, on a card or on its star.
TEST_F(CashierInputTest, EveryTapAddsOneHoweverSoonTheNextFollows)
{
    open();
    doubleTap(grid()->viewport(), cardPoint(u"tea"_qs));
    doubleTap(grid()->viewport(), cardPoint(u"cake"_qs));
    tap(u"cake"_qs);
    EXPECT_EQ(cartLines(screen->cart()), (QStringList{u"tea×2"_qs, u"cake×3"_qs}));

    doubleTap(grid()->viewport(), cardPoint(u"tea"_qs, true));
    EXPECT_FALSE(test.app->providers().favorites.read()->state().contains(u"tea"_qs)) << "starred and unstarred";
    EXPECT_EQ(cartLines(screen->cart()), (QStringList{u"tea×2"_qs, u"cake×3"_qs})) << "the star adds nothing";
}

// The wheel over the closed currency drop-down, focused or not, leaves the
// sale currency as it was.
TEST_F(CashierInputTest, WheelOverTheCurrencyDropDownChangesNothing)
{
    open();
    tap(u"tea"_qs);
    QComboBox* currency = screen->productArea()->currencyBox();
    ASSERT_TRUE(currency->isEnabled());
    ASSERT_GE(currency->count(), 2);
    for (bool focused : {false, true}) {
        if (focused)
            currency->setFocus(Qt::TabFocusReason);
        wheelOver(currency, -1);
        wheelOver(currency, 1);
        wheelOver(currency, -1);
        EXPECT_EQ(currency->currentData().toString(), u"SDG"_qs);
        EXPECT_EQ(screen->saleCurrencyCode(), u"SDG"_qs);
        EXPECT_FALSE(test.preferences->containsKey(u"sale_currency_code"_qs));
        EXPECT_EQ(panel()->netText(), u"2.50 ج"_qs);
    }
}

// After a discount a tap hands the keys back to the search field; and a code
// typed at reader speed with its Enter is looked up wherever the focus was,
// the field it went to keeping what it held. A person's keys stay where typed.
TEST_F(CashierInputTest, ScansGoToTheSearchFieldWhereverTheFocusIs)
{
    open();
    QTest::mouseClick(panel()->discountField(), Qt::LeftButton);
    ASSERT_TRUE(panel()->discountField()->hasFocus());
    QTest::keyClick(panel()->discountField(), '1');
    QTest::qWait(60); // a person's pace
    tap(u"tea"_qs);
    EXPECT_TRUE(search()->hasFocus());
    EXPECT_EQ(screen->discount(), 1.0);

    const std::pair<const char*, QWidget*> focused[] = {
        {"discount field", panel()->discountField()},
        {"pay button", panel()->payButton()},
        {"cash option", panel()->cashOption()},
        {"card grid", grid()},
    };
    for (const auto& [name, target] : focused) {
        SCOPED_TRACE(name);
        target->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::keyClicks(target, u"1112"_qs, Qt::NoModifier, 0);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_EQ(panel()->discountField()->text(), u"1"_qs);
        EXPECT_EQ(screen->discount(), 1.0);
        EXPECT_TRUE(search()->hasFocus());
        EXPECT_EQ(search()->text(), QString());
    }
    EXPECT_EQ(cartLines(screen->cart()), (QStringList{u"tea×1"_qs, u"coffee×4"_qs}));
    EXPECT_TRUE(events().empty()) << "the reader's Enter never pays";

    panel()->discountField()->setFocus(Qt::TabFocusReason);
    panel()->discountField()->selectAll();
    for (char key : {'2', '5'}) {
        QTest::keyClick(panel()->discountField(), key);
        QTest::qWait(60);
    }
    QTest::keyClick(panel()->discountField(), Qt::Key_Return);
    EXPECT_EQ(panel()->discountField()->text(), u"25"_qs);
    EXPECT_EQ(screen->discount(), 25.0);
    EXPECT_TRUE(panel()->discountField()->hasFocus());
}

// A scanned code that adds nothing is said, whether it went to the search
// field or elsewhere: with the message shown in place of the products, or
// why the products shown were not added. A person's slow typing is not.
TEST_F(CashierInputTest, ScansThatAddNothingAreSaidWhereverTheyWent)
{
    open();
    const struct {
        const char* code;
        bool intoSearch;
        QString said;
    } scans[] = {
        {"999", true, u"لا توجد أصناف مطابقة للبحث أو الفلتر المختار"_qs},
        {"333", true, u"أكثر من صنف بهذا الباركود، اختر من الأصناف المعروضة"_qs},
        {"999", false, u"لا توجد أصناف مطابقة للبحث أو الفلتر المختار"_qs},
        {"11", true, u"لا يوجد صنف بهذا الباركود"_qs},
    };
    for (const auto& [code, intoSearch, said] : scans) {
        SCOPED_TRACE(code);
        search()->clear();
        QWidget* target = intoSearch ? static_cast<QWidget*>(search()) : panel()->discountField();
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(target, QString::fromLatin1(code), Qt::NoModifier, 0);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return screen->announcement()->text() == said; }))
            << screen->announcement()->text().toStdString();
    }
    EXPECT_TRUE(screen->cart().empty());

    search()->clear();
    for (char key : {'9', '9'}) {
        QTest::keyClick(search(), key);
        QTest::qWait(60); // a person's pace
    }
    EXPECT_FALSE(screen->announcement()->isPending()) << "a person's search said";
    EXPECT_EQ(screen->announcement()->text(), u"لا يوجد صنف بهذا الباركود"_qs);
}

// A check-style control does what it shows whatever changed it: a screen
// reader's toggle, the keyboard, or a plain change of state.
TEST_F(CashierInputTest, ChoicesActOnTheirStateNotOnlyOnAClick)
{
    test.preferences->setString(u"customer_receipt_printer"_qs, u"front"_qs);
    open({400, 760});
    tap(u"tea"_qs);

    screen->cartToggle()->setChecked(true);
    EXPECT_TRUE(screen->isCartShown());
    readerDoes(screen->productsToggle(), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(screen->isProductAreaShown());
    readerDoes(screen->productsToggle(), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(screen->isProductAreaShown()) << "a pane is left only by choosing the other";
    EXPECT_TRUE(screen->productsToggle()->isChecked());
    screen->cartToggle()->toggle();
    ASSERT_TRUE(screen->isCartShown());

    readerDoes(panel()->bankOption(), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(screen->paymentMethod(), u"bank_transfer"_qs);
    EXPECT_FALSE(panel()->cashOption()->isChecked());
    panel()->cashOption()->setChecked(true);
    EXPECT_EQ(screen->paymentMethod(), u"cash"_qs);
    EXPECT_FALSE(panel()->bankOption()->isChecked());
    panel()->cashOption()->setChecked(false);
    EXPECT_TRUE(panel()->cashOption()->isChecked()) << "one method is always chosen";

    FilterBar* filters = screen->productArea()->filterBar();
    readerDoes(filters->categoryChip(u"food"_qs), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_FALSE(filters->allChip()->isChecked());

    readerDoes(panel()->customerReceiptBox(), QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(panel()->customerReceiptBox()->isChecked());
    pay();
    QStringList sentTo;
    for (const SentJob& job : printers->jobs)
        sentTo << job.printerName;
    EXPECT_EQ(sentTo, QStringList{u"counter"_qs}) << "the drinks invoice, and no customer copy";
}

TEST(CashierInputDialogs, BankDialogTabsSwitchOnAScreenReadersToggle)
{
    QWidget page;
    page.resize(800, 600);
    page.show();
    auto* dialog = new BankPaymentDialog(&page, 12.5);
    dialog->open();
    readerDoes(dialog->readingTab(), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(dialog->mode(), BankPaymentDialog::Mode::Reading);
    EXPECT_FALSE(dialog->manualTab()->isChecked());
    dialog->manualTab()->setChecked(true);
    EXPECT_EQ(dialog->mode(), BankPaymentDialog::Mode::Manual);
    EXPECT_FALSE(dialog->readingTab()->isChecked());
    delete dialog;
}

// The cards from the keyboard (Enter and Space on the current card, the
// focus staying there) and from a screen reader (each card a button named
// by its product, which the reader presses).
TEST_F(CashierInputTest, CardsAddFromTheKeyboardAndFromAScreenReader)
{
    open();
    grid()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(grid()->currentIndex().isValid()) << "the keyboard lands on a card";
    const QString first = grid()->currentIndex().data(ProductCard::IdRole).toString();
    QTest::keyClick(grid(), Qt::Key_Return);
    QTest::keyClick(grid(), Qt::Key_Enter, Qt::KeypadModifier);
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        if (grid()->model()->index(row, 0).data(ProductCard::IdRole).toString() == u"cake")
            grid()->setCurrentIndex(grid()->model()->index(row, 0));
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(cartLines(screen->cart()), (QStringList{first + u"×2"_qs, u"cake×1"_qs}));
    EXPECT_TRUE(grid()->hasFocus());

    QAccessibleInterface* cards = QAccessible::queryAccessibleInterface(grid());
    ASSERT_EQ(cards->childCount(), grid()->model()->rowCount());
    QAccessibleInterface* coffee = nullptr;
    for (int i = 0; i < cards->childCount(); ++i)
        if (cards->child(i)->text(QAccessible::Name) == u"قهوة")
            coffee = cards->child(i);
    ASSERT_NE(coffee, nullptr);
    EXPECT_EQ(coffee->role(), QAccessible::Button);
    EXPECT_EQ(coffee->text(QAccessible::Description), u"4.00 ج"_qs);
    EXPECT_EQ(cards->indexOfChild(coffee), 1);
    ASSERT_NE(coffee->actionInterface(), nullptr);
    EXPECT_EQ(coffee->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    coffee->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(cartLines(screen->cart()), (QStringList{first + u"×2"_qs, u"cake×1"_qs, u"coffee×1"_qs}));
}
