/*
 * Renders each screen and dialog of the app at four window sizes, from 400 to 1280 wide, and
 * checks that the content fits. expectFits drives one top-level widget through the size list with
 * renderAt and checks three things: the window keeps the requested size, no table is taller than
 * it, and no page that cannot scroll sideways is wider than its viewport. expectDialogFits resizes
 * the parent window, waits for the dialog (a window of its own) to follow, and checks the dialog's
 * panel, its button row and its scrolled body. Each test first builds its state: preferences,
 * seeded database rows, signed-in users, open shifts, filled or failing fields and busy buttons.
 * It then calls one of the two helpers for each picture.
 */
#include "home_fixture.h"
#include "screens/home/incoming_notification_dialog.h"
#include "screens/home/phone_connection_dialog.h"
#include "widgets/qr_square.h"
#include "sale_fixture.h"
#include "tables_fixture.h"
#include "screens/tables/close_table_dialog.h"
#include "screens/tables/order_panel.h"
#include "screens/link/link_pairing_screen.h"
#include "screens/login/login_screen.h"
#include "services/phone/socket_bridge_service.h"
#include "printing/printing_fakes.h"
#include "screens/settings/clear_data_dialog.h"
#include "screens/settings/restore_confirmation.h"
#include "screens/inventory/name_price_dialog.h"
#include "screens/tables/add_table_dialog.h"
#include "services/backup/tenant_backup.h"
#include "ui/confirm_dialog.h"
#include "ui/input_dialog.h"
#include "screens/settings/data_management_card.h"
#include "screens/settings/settings_screen.h"
#include "services/link/lan_link_host.h"
#include "widgets/pairing_details.h"
#include "widgets/printer_settings_card.h"
#include "screens/inventory/inventory_items_panel.h"
#include "screens/inventory/inventory_items_screen.h"
#include "screens/inventory/inventory_transactions_screen.h"
#include "screens/inventory/items_card.h"
#include "screens/inventory/transactions_page.h"
#include "screens/inventory/transactions_panel.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "screens/reports/reports_panel.h"
#include "screens/reports/reports_screen.h"
#include "screens/reports/sales_table.h"
#include "screens/reports/shift_tab.h"
#include "screens/reports/waiter_tabs.h"
#include "screens/reports/period_tab.h"
#include "screens/staff_pages.h"
#include "ui/state_view.h"
#include <QComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include "screens/users/users_panel.h"
#include "screens/users/users_screen.h"
#include "screens/users/users_table_card.h"
#include "screens/splash/splash_screen.h"
#include "support/async.h"
#include "support/closed_port.h"
#include "support/screenshots.h"
#include "support/scrolling_panes.h"
#include "support/test_app.h"
#include "ui/app_theme.h"
#include "ui/card.h"
#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/live_list_view.h"
#include "ui/live_table_model.h"
#include "ui/lock_card.h"
#include "ui/number_field.h"
#include "ui/page_header.h"
#include "ui/page_frame.h"
#include "ui/button_row.h"
#include "ui/progress_button.h"
#include "ui/responsive_row.h"
#include "widgets/shift_close_dialog.h"
#include "widgets/shift_fixture.h"
#include "widgets/status_bar.h"
#include "widgets/bank_payment_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::HomeFixture;
using norvelle::testing::renderAt;
using norvelle::testing::TestApp;
using norvelle::testing::SaleScreenFixture;
using norvelle::testing::TablesFixture;
using norvelle::testing::await;
using norvelle::testing::openDialog;
using norvelle::testing::waitUntil;

namespace {

// The widths the screens serve, on a screen 600 tall (and a tall narrow one).
const QSize sizes[] = {{400, 760}, {420, 600}, {800, 600}, {1280, 600}};

// Renders the window at each size; a page whose content cannot shrink to
// the size forces the window wider or taller.
void expectFits(QWidget& window, const QString& name)
{
    // The same window goes through every size in turn, so whatever one size leaves behind (a
    // scroll bar, a rearranged row) is still there at the next; the widths rise from 400 to 1280,
    // while the heights are 760 and then 600.
    for (QSize size : sizes) {
        renderAt(window, size, name);
        // A window larger than requested means some child's minimum size forced it to grow: a
        // request for 420 wide that comes back 436 means the content needs 16 more pixels than the
        // size allows.
        EXPECT_EQ(window.width(), size.width()) << name.toStdString();
        EXPECT_EQ(window.height(), size.height()) << name.toStdString() << " at " << size.width();
        // No table is taller than the window, nor scrolls inside another
        // scroll bar.
        EXPECT_EQ(norvelle::testing::scrollBarsInsideOthers(&window), QStringList())
            << name.toStdString() << " at " << size.width();
        // Only visible tables are checked; at the sizes 600 tall, a visible table may be at most
        // 600 tall, and at 400x760 at most 760.
        for (const QTableView* table : window.findChildren<QTableView*>())
            EXPECT_TRUE(!table->isVisible() || table->height() <= size.height())
                << name.toStdString() << " at " << size.width() << ": a table " << table->height() << " tall";
        // A page that scrolls only up and down must not be wider than its
        // viewport: what lies beyond it is cut off with no way to reach it.
        for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
            // Only areas that forbid sideways scrolling are checked, because with a horizontal
            // scroll bar allowed, wider content can still be reached; an area with no widget set
            // has nothing to measure.
            if (!area->isVisible() || !area->widget() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                continue;
            // A scroll bar that just appeared narrows the viewport a turn
            // before the content follows it.
            EXPECT_TRUE(waitUntil([&] { return area->widget()->width() <= area->viewport()->width(); }, 500))
                << name.toStdString() << " at " << size.width() << ": the content (" << area->widget()->width()
                << ", at least " << area->widget()->minimumSizeHint().width() << ") is wider than the page ("
                << area->viewport()->width() << ")";
        }
    }
}

// Renders the window with the dialog over it at each width; the dialog's
// panel narrows with the window without being squeezed.
void expectDialogFits(QWidget& window, AppDialog& dialog, const QString& name)
{
    // The wait lets queued layout work run before the first resize, so the first size measures a
    // settled dialog.
    QTest::qWait(30); // its layout settles, as before anyone could resize the window
    for (QSize size : sizes) {
        // The parent window is resized, not the dialog, because the rule under test is that the
        // dialog tracks its parent.
        window.resize(size);
        // The dialog is a window of its own: it follows the resize a
        // little later.
        EXPECT_TRUE(norvelle::testing::waitUntil([&] {
            // The dialog must match the window exactly, and its panel must leave at least 32
            // pixels of margin in all: at 400 wide the panel may be at most 368 wide.
            return dialog.size() == window.size() && dialog.panel()->width() <= size.width() - 32;
        })) << name.toStdString() << ": the dialog fits the window";
        QTest::qWait(30); // what rearranges at the new width settles
        // The dialog is a window of its own, so it is grabbed on its own and drawn over the
        // window's picture at the origin, where it sits because its size equals the window's.
        QImage picture = window.grab().toImage();
        QPainter(&picture).drawImage(0, 0, dialog.grab().toImage());
        // A panel narrower than its minimum size hint would mean the layout squeezed it below what
        // its content asks for.
        EXPECT_GE(dialog.panel()->width(), dialog.panel()->minimumSizeHint().width())
            << name.toStdString() << ": nothing squeezed";
        // Every button of the dialog lies wholly inside the window, and its
        // content is no wider than the room it scrolls in.
        for (QPushButton* button : dialog.panel()->findChildren<QPushButton*>()) {
            // Only the visible buttons placed directly in the dialog's button row are checked
            // here; buttons inside the scrolled body may lie out of view and are covered by the
            // body check below.
            if (!button->isVisibleTo(&dialog) || button->parentWidget() != dialog.buttonRow())
                continue;
            // The button's rectangle is mapped into the dialog's coordinates so that it can be
            // compared with dialog.rect(), which starts at 0,0.
            const QRect area(button->mapTo(&dialog, QPoint()), button->size());
            EXPECT_TRUE(dialog.rect().contains(area)) << name.toStdString() << " at " << size.width() << ": "
                                                      << button->text().toStdString() << " is cut off";
            // A button narrower than its minimum hint would clip its own text, even while it lies
            // inside the dialog.
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        }
        // A scroll bar that just appeared narrows the viewport a turn before
        // the content follows it.
        QScrollArea* body = dialog.bodyScroll();
        // The wait is bounded at 500 ms; after that, content still wider than the viewport counts
        // as a failure, not as a layout that has yet to catch up.
        EXPECT_TRUE(waitUntil([&] { return body->widget()->width() <= body->viewport()->width(); }, 500))
            << name.toStdString() << " at " << size.width() << ": the content (" << body->widget()->width()
            << ") is wider than the dialog (" << body->viewport()->width() << ")";
        // The directory is read once per size; when it is empty nothing is saved, otherwise the
        // file is named after the picture and the width, e.g. sale-bank-800.png.
        const QString dir = qEnvironmentVariable("NORVELLE_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            picture.save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name).arg(size.width())));
    }
}

} // namespace

// The four routes are pictured first in their plain state, then again with fields filled, buttons
// busy and errors shown, since each of those changes what the page has to fit.
TEST(ScreenPictures, EveryPageFitsFrom400To1280Wide)
{
    TestApp test;
    Application& app = *test.app;
    // The picture name is the path without its leading slash, so /link-qr-scan is pictured as
    // link-qr-scan.
    for (const char* path : {"/login", "/link-qr-scan", "/home", "/link-pairing"}) {
        app.router().go(QString::fromLatin1(path));
        expectFits(app.window(), QString::fromLatin1(path).mid(1));
    }

    app.router().go(u"/login"_qs);
    // The cast gives the login page's own accessors; the route was just visited, so the current
    // page is that screen.
    auto* login = qobject_cast<LoginScreen*>(app.router().currentPage());
    login->phoneField()->setText(u"0912345678"_qs);
    login->passwordField()->setText(u"secret"_qs);
    login->submitButton()->setBusy(true); // as while a sign-in is awaited
    expectFits(app.window(), u"login-busy"_qs);

    // The three preferences make this device a client with a stored host address and port, so the
    // login page shows its client form.
    test.preferences->setString(u"device_role"_qs, u"client"_qs);
    test.preferences->setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    test.preferences->setInt(u"link_host_port"_qs, 8781);
    // The role provider is invalidated only after all three preferences are written and before the
    // route is visited again, so the login page is built with them in place.
    app.providers().deviceRole.invalidate();
    app.router().go(u"/login"_qs);
    expectFits(app.window(), u"login-client"_qs);

    app.router().go(u"/link-pairing"_qs);
    auto* pairing = qobject_cast<LinkPairingScreen*>(app.router().currentPage());
    ASSERT_NE(pairing, nullptr);
    pairing->portField()->setText(u"abc"_qs);
    pairing->connectButton()->click(); // the address and the token are missing, the port unreadable
    expectFits(app.window(), u"link-pairing-checks"_qs);
    pairing->addressField()->setText(u"192.168.1.20"_qs);
    pairing->portField()->setText(u"8781"_qs);
    pairing->tokenField()->setText(u"0123456789abcdef"_qs);
    pairing->connectButton()->setBusy(true); // as while the attempt is awaited
    expectFits(app.window(), u"link-pairing-busy"_qs);
    pairing->connectButton()->setBusy(false);
    pairing->addressField()->setText(u"127.0.0.1"_qs);
    // The attempt goes to a loopback port from closedLoopbackPort; the wait below needs the error
    // text to appear and allows up to 15 seconds for it.
    pairing->portField()->setText(QString::number(norvelle::testing::closedLoopbackPort()));
    pairing->connectButton()->click();
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return !pairing->errorText().isEmpty(); }, 15000));
    // The failed attempt's error text has to fit at every size, on top of the filled fields.
    expectFits(app.window(), u"link-pairing-failed"_qs);

    // Opened over the scanner page: the bar with the way back.
    app.router().go(u"/login"_qs);
    (void)app.router().push(u"/link-qr-scan"_qs);
    (void)app.router().push(u"/link-pairing"_qs);
    // With login, the scanner and the pairing page stacked by the go and the two pushes above, the
    // pairing page is pictured as the top of that stack.
    expectFits(app.window(), u"link-pairing-over-scanner"_qs);

    // The splash is a widget of its own, outside the app window, so expectFits resizes and renders
    // it directly.
    SplashScreen splash(app.context(), nullptr, std::chrono::hours(1));
    splash.show();
    // The wait runs only when pictures are saved; without saving, the fade would only slow the
    // test.
    if (qEnvironmentVariableIsSet("NORVELLE_SCREENSHOT_DIR"))
        QTest::qWait(1600); // the mark has faded in
    expectFits(splash, u"splash"_qs);
}

// A page built from the kit alone: a form card beside a live table, and the
// page a user without the permission sees instead.
TEST(ScreenPictures, KitPageFitsFrom400To1280Wide)
{
    TestApp test;
    AppDatabase& db = *test.app->providers().database.read();
    const QDateTime now = QDateTime::currentDateTime();
    norvelle::testing::await(db.insert(LocalProductsCompanion::insert(u"p1"_qs, u"شاي بالنعناع"_qs, 5, now)));
    // The second product's name holds markup characters, so the table is pictured showing such a
    // name.
    norvelle::testing::await(db.insert(LocalProductsCompanion::insert(u"p2"_qs, u"<b>قهوة</b>"_qs, 12.5, now)));

    QWidget window;
    auto* frame = new PageFrame;
    auto* bar = new QFrame;
    // The bar carries the app-bar theme role and a fixed height of 60, so at 600 tall the content
    // below it has at most 540.
    bar->setProperty(ThemeProperty::role, ThemeRole::appBar);
    bar->setFixedHeight(60);
    frame->setTopBar(bar);

    auto* form = new Card(u"إضافة منتج جديد"_qs);
    auto* name = new LabeledField(u"اسم المنتج *"_qs);
    auto* price = new LabeledField(u"السعر المستهدف *"_qs, new NumberField);
    form->addWidget(name);
    form->addWidget(price);
    form->addWidget(new QPushButton(u"حفظ المنتج"_qs));
    Form rules;
    rules.addRow(name, name->edit(), FieldRules::required());
    // The price must be both present and a decimal; 12a fails the decimal rule, so after
    // validate() the price field shows its error, and the form card is pictured with that extra
    // text.
    rules.addRow(price, price->edit(), FieldRules::allOf({FieldRules::required(), FieldRules::decimal(u"رقم غير صحيح"_qs)}));
    price->edit()->setText(u"12a"_qs);
    rules.validate();

    // Each column is a header and a function from the row to its text; the price column prints two
    // decimals and the currency sign, so 12.5 shows as 12.50, and a product without a barcode
    // shows a dash.
    LiveTableModel<LocalProduct> model({
        {u"اسم المنتج"_qs, [](const LocalProduct& p) { return p.name; }, {}, Qt::AlignVCenter | Qt::AlignLeading, true},
        {u"السعر"_qs, [](const LocalProduct& p) { return QString::number(p.price, 'f', 2) + u" ج"_qs; }},
        {u"الباركود"_qs, [](const LocalProduct& p) { return p.barcode.value_or(u"-"_qs); }},
    });
    auto& products = db.localProducts();
    // The model is fed from a watched query ordered by id, so its rows arrive later, not during
    // this call.
    model.setList(db::watch(db, db::select(products).orderBy({products.id.asc()})));
    auto* table = new Card(u"جدول المنتجات المتاحة"_qs);
    table->addWidget(new LiveListView(&model, u"لا توجد منتجات مسجلة حالياً"_qs));

    auto* panels = new ResponsiveRow(700);
    panels->addWidget(form, 4);
    panels->addWidget(table, 6);
    frame->setContent(panels);
    panels->measure(frame);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The pictures wait until both inserted rows have reached the model, so the table is pictured
    // full instead of with its empty-list message.
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return model.rowCount() == 2; }));
    expectFits(window, u"kit-page"_qs);

    LockCard locked(u"شاشة مغلقة - صلاحية غير كافية"_qs, u"عذراً، ليس لديك الصلاحية الكافية لإدارة المنتجات والأصناف."_qs,
                    u"العودة للرئيسية"_qs);
    // The lock card is pictured on its own, as a top-level widget, at every size.
    expectFits(locked, u"kit-lock"_qs);
}

// The status bar over a working page, with a user whose name is too long for
// a narrow window and an open shift, and the close dialog of that shift.
TEST(ScreenPictures, StatusBarAndShiftCloseDialogFitFrom400To1280Wide)
{
    // The seeding runs on the app's database: one employee and one open shift, which the status
    // bar and the close dialog read.
    TestApp test([](AppDatabase& db) {
        norvelle::testing::seedEmployee(db);
        norvelle::testing::seedOpenShift(db);
    });
    Application& app = *test.app;
    ProviderGraph& providers = app.providers();
    // The signed-in user is set directly on the provider with the admin role and the tenant t1,
    // without going through a sign-in.
    LocalEmployee user;
    user.id = u"e1"_qs;
    user.fullName = u"عبد الرحمن محمد الأمين عثمان"_qs;
    user.role = u"admin"_qs;
    user.beneficiaryId = u"t1"_qs;
    providers.currentUser.set(user);

    QWidget window;
    auto* frame = new PageFrame;
    auto* bar = new StatusBar(app.context());
    frame->setTopBar(bar);
    frame->setContent(new QLabel(u"محتوى الصفحة"_qs));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The picture waits until the shift provider holds a state, so the bar is pictured with the
    // open shift seeded above.
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return providers.currentShift.read()->state().has_value(); }));
    expectFits(window, u"status-bar"_qs);

    // The dialog is opened for shift s1 and, once it has stopped loading, is pictured with
    // expectFits, which resizes the dialog itself and not the window under it.
    auto* dialog = new ShiftCloseDialog(app.context(), u"s1"_qs, &window);
    dialog->open();
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return !dialog->isLoading(); }));
    expectFits(*dialog, u"shift-close"_qs);
    // A counted amount with a letter in it, then an attempt to close, leaves the dialog in its
    // invalid state for the second set of pictures.
    dialog->countedField()->setText(u"12a"_qs);
    dialog->confirmClose();
    expectFits(*dialog, u"shift-close-invalid"_qs);
}

// The home menu of an admin with a shift open (every card, all enabled), of
// a cashier without one (dimmed cards), of a client device, and a phone
// event's dialog over the menu.
TEST(ScreenPictures, HomeFitsFrom400To1280Wide)
{
    {
        // Going by the three fixtures here and the test's own heading, the two booleans are
        // whether a shift is open and whether the device is a client; the admin has empty extra
        // permissions.
        HomeFixture admin({"admin", "[]", true, false});
        ASSERT_NE(admin.openHome(), nullptr);
        expectFits(admin.test.app->window(), u"home-admin"_qs);

        // The event carries a session id and a JSON body with a notification and a transaction;
        // the home screen is expected to answer it with an IncomingNotificationDialog, which the
        // wait below looks for.
        SocketBridgeService::instance().publishIncoming(
            {u"session-1"_qs, nlohmann::ordered_json::parse(
                                  R"({"notification":{"title":"تحويل وارد","body":"تم إيداع مبلغ في حسابكم"},)"
                                  R"("transaction":{"amount":15000,"currency":"SDG","bankName":"بنك فيصل الإسلامي"}})")});
        IncomingNotificationDialog* dialog = nullptr;
        // findChild searches the home screen's children on each poll until the dialog both exists
        // and is visible.
        ASSERT_TRUE(norvelle::testing::waitUntil([&] {
            dialog = admin.home()->findChild<IncomingNotificationDialog*>();
            return dialog && dialog->isVisible();
        }));
        expectDialogFits(admin.test.app->window(), *dialog, u"home-ocr"_qs);
        // The dialog is dismissed with its cancel-saving answer, and the wait makes sure none is
        // open before the phone dialog is requested.
        dialog->button(IncomingNotificationDialog::Answer::CancelSaving)->click();
        ASSERT_TRUE(norvelle::testing::waitUntil([&] { return openDialog<IncomingNotificationDialog>(0) == nullptr; }));

        admin.home()->phoneButton()->click();
        auto* phone = openDialog<PhoneConnectionDialog>();
        ASSERT_NE(phone, nullptr);
        // The QR square loads before it can be drawn; waiting for it keeps the loading state out
        // of the pictures.
        ASSERT_TRUE(norvelle::testing::waitUntil([&] { return !phone->qrSquare()->isLoading(); }));
        expectDialogFits(admin.test.app->window(), *phone, u"home-phone-link"_qs);
        // At the narrowest, the content follows the viewport and every part
        // of it lies inside: nothing is cut off at the side.
        admin.test.app->window().resize(sizes[0]);
        QWidget* viewport = phone->scrollArea()->viewport();
        // At this width the content must match the viewport exactly, not just stay within it.
        EXPECT_TRUE(waitUntil([&] { return phone->scrollArea()->widget()->width() == viewport->width(); }));
        // Every descendant of the scrolled content is checked, but only the visible ones count.
        for (QWidget* part : phone->scrollArea()->widget()->findChildren<QWidget*>()) {
            const QRect area(part->mapTo(viewport, QPoint()), part->size());
            if (part->isVisible()) {
                // QRect::right() is left plus width minus one, so in a viewport 360 wide the last
                // allowed right edge is 359.
                EXPECT_TRUE(area.left() >= 0 && area.right() < viewport->width())
                    << part->metaObject()->className() << " at " << area.left() << "-" << area.right();
            }
        }
        // The phone dialog is closed before the fixture goes out of scope at the end of the block.
        phone->okButton()->click();
    }
    {
        // The cashier may sell and manage inventory but has no shift open, so the home menu shows
        // its dimmed cards.
        HomeFixture cashier({"cashier", R"(["pos.sale.create","pos.inventory.manage"])", false, false});
        ASSERT_NE(cashier.openHome(), nullptr);
        expectFits(cashier.test.app->window(), u"home-no-shift"_qs);
    }
    {
        // A waiter on a client device, with only the table-order permission.
        HomeFixture client({"waiter", R"(["pos.table.order.create"])", true, true});
        ASSERT_NE(client.openHome(), nullptr);
        expectFits(client.test.app->window(), u"home-client"_qs);
    }
}

// The counter with a few lines in the cart, at each width; at 400 the cart
// pane too, and the bank dialog over it.
TEST_F(SaleScreenFixture, SalePageFitsFrom400To1280Wide)
{
    // Tea is tapped twice and cake once, so the cart holds a product added again as well as a
    // second product.
    open();
    tap(u"tea"_qs);
    tap(u"cake"_qs);
    tap(u"tea"_qs);
    // Focus leaves the search field, so the pictures do not show it focused.
    search()->clearFocus();
    panel()->discountField()->setText(u"1"_qs);
    // setText does not emit textEdited, so the signal is emitted by hand for the panel to react as
    // if the cashier had typed the 1.
    Q_EMIT panel()->discountField()->textEdited(u"1"_qs);
    expectFits(test.app->window(), u"sale"_qs);
    // Only the two narrow sizes are rendered with the cart pane, since both are under the 600
    // width at which the band stops being narrow.
    screen->cartToggle()->click();
    for (const QSize size : {QSize(400, 760), QSize(420, 600)}) {
        renderAt(test.app->window(), size, u"sale-cart"_qs);
        EXPECT_EQ(test.app->window().size(), size);
    }
    screen->productsToggle()->click();
    // No product has been made a favourite, so the favourites chip leaves the grid empty and its
    // message is pictured.
    screen->productArea()->filterBar()->favoritesChip()->click();
    renderAt(test.app->window(), {400, 760}, u"sale-no-favourites"_qs);

    // The window is set to 800x600 before the bank payment; choosing the bank option and then pay
    // opens the BankPaymentDialog.
    test.app->window().resize(800, 600);
    panel()->bankOption()->click();
    panel()->payButton()->click();
    auto* bank = openDialog<BankPaymentDialog>();
    ASSERT_NE(bank, nullptr);
    expectDialogFits(test.app->window(), *bank, u"sale-bank"_qs);
    bank->confirmManualButton()->click(); // the reference is missing
    expectDialogFits(test.app->window(), *bank, u"sale-bank-checks"_qs);
    bank->readingTab()->click();
    // The reading is started directly, so the dialog is pictured while it runs, with its status
    // text.
    bank->startReading();
    expectDialogFits(test.app->window(), *bank, u"sale-bank-reading"_qs);
    // Cancelling ends the payment, and the wait makes sure the screen is no longer submitting
    // before the test ends.
    bank->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSubmitting(); }));
}

// The settings of a main cashier and of a client, and the pairing details a
// running LAN host shows (the host cannot listen yet, so they are pictured
// on their own).
TEST(ScreenPictures, SettingsFitFrom400To1280Wide)
{
    // Two printers are offered by the fake backend, each with a flag, so the printer card has a
    // list to show.
    auto printers = std::make_shared<norvelle::testing::FakePrinterBackend>();
    printers->printers = {{u"Kitchen-80mm"_qs, false}, {u"Front"_qs, true}};
    // The platform hook puts the fake backend into the app's services before the app is built.
    TestApp test({}, [printers](PlatformServices& platform) { platform.printerBackend = printers; });
    Application& app = *test.app;
    // Two extra currencies besides the base give the settings their currency rows.
    test.preferences->setString(u"currencies_json"_qs,
                                uR"([{"code":"USD","name":"دولار أمريكي","symbol":"د","rate":7000},{"code":"EUR","name":"يورو","symbol":"€","rate":0.5}])"_qs);
    app.router().go(u"/settings"_qs);
    // The wait holds until the page exists and its printer card has finished loading the printers,
    // so the card is pictured with its list.
    ASSERT_TRUE(norvelle::testing::waitUntil([&] {
        auto* page = qobject_cast<SettingsScreen*>(app.router().currentPage());
        return page && page->printerCard() && !page->printerCard()->isLoadingPrinters();
    }));
    // The whole column too, which the window shows only in part.
    for (QSize size : sizes) {
        // Only the width is asserted here: the column is grabbed whole, past what the window
        // shows, as the comment above says.
        renderAt(app.window(), size, u"settings"_qs);
        EXPECT_EQ(app.window().width(), size.width());
        // The first scroll area under the page is taken to be the one that holds the settings
        // column.
        auto* scroll = app.router().currentPage()->findChild<QScrollArea*>();
        QWidget* column = scroll->widget();
        EXPECT_LE(column->width(), scroll->viewport()->width()) << "the column fits without sideways scrolling";
        const QString dir = qEnvironmentVariable("NORVELLE_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            column->grab().save(QDir(dir).filePath(u"settings-column-%1.png"_qs.arg(size.width())));
    }

    test.preferences->setString(u"device_role"_qs, u"client"_qs);
    test.preferences->setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    test.preferences->setInt(u"link_host_port"_qs, 8781);
    // As on the login page, the role provider is invalidated after the preferences are written, so
    // the settings page shows the client's view.
    app.providers().deviceRole.invalidate();
    app.router().go(u"/settings"_qs);
    expectFits(app.window(), u"settings-client"_qs);

    // The host is built with the test's preferences and no other services; the address and the
    // devices of its view are then set by hand, so the pairing details have a full picture.
    LanLinkHost host(nullptr, test.preferences, nullptr);
    PairingView view = pairingViewOf(host, u"مطعم النيل"_qs);
    view.address = u"192.168.1.5"_qs;
    view.devices = {{u"هاتف ويتر 1"_qs}};
    QWidget window;
    auto* card = new Card(u"ربط أجهزة الويتر (الشبكة المحلية)"_qs);
    card->addWidget(new PairingDetails(view));
    auto* frame = new PageFrame;
    frame->setContent(card);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    expectFits(window, u"settings-pairing"_qs);
}

// The data-management card an administrator of a tenant sees at the foot of
// the settings, and the clearing dialog over the page.
TEST(ScreenPictures, SettingsDataCardFitsFrom400To1280Wide)
{
    auto printers = std::make_shared<norvelle::testing::FakePrinterBackend>();
    // The backend has no printers, so the data card is pictured beside an empty printer list.
    TestApp test({}, [printers](PlatformServices& platform) { platform.printerBackend = printers; });
    Application& app = *test.app;
    norvelle::testing::signIn(test, u"admin"_qs);
    app.router().go(u"/settings"_qs);
    SettingsScreen* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<SettingsScreen*>(app.router().currentPage());
        // The slot must exist and not be hidden; it appears only once the signed-in admin is
        // known, which is why the page is polled.
        return page && page->dataManagementSlot() && !page->dataManagementSlot()->isHidden();
    }));
    const QString dir = qEnvironmentVariable("NORVELLE_SCREENSHOT_DIR");
    for (QSize size : sizes) {
        renderAt(app.window(), size, u"settings-data"_qs);
        EXPECT_EQ(app.window().width(), size.width());
        QWidget* card = page->dataManagementSlot();
        // The card's minimum width hint must not exceed its actual width, or its three actions
        // would be squeezed.
        EXPECT_LE(card->minimumSizeHint().width(), card->width()) << "the three actions fit the card";
        if (!dir.isEmpty())
            card->grab().save(QDir(dir).filePath(u"settings-data-card-%1.png"_qs.arg(size.width())));
    }
    // The clear button opens the ClearDataDialog, and a word is typed in its field so the dialog
    // is pictured filled in.
    page->dataManagementCard()->clearButton()->click();
    auto* dialog = openDialog<ClearDataDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->wordField()->setText(u"تفريغ"_qs);
    for (QSize size : sizes) {
        // The app window is rendered with the dialog open, and the dialog is grabbed on its own
        // for the saved picture.
        renderAt(app.window(), size, u"settings-clear"_qs);
        EXPECT_EQ(app.window().width(), size.width());
        if (!dir.isEmpty())
            dialog->grab().save(QDir(dir).filePath(u"settings-clear-dialog-%1.png"_qs.arg(size.width())));
    }
    dialog->cancelButton()->click();
}

// The catalogue and staff pages of an admin, with a few rows, the product
// form editing and failing its rules; and the lock card of a user without the
// permission.
TEST(ScreenPictures, CatalogueAndStaffPagesFitFrom400To1280Wide)
{
    TestApp test;
    using norvelle::testing::signIn;
    // Three accounts are signed in one after the other; the last, the admin, stays current, and
    // the three account for the three rows the users table waits for.
    signIn(test, u"cashier"_qs, u"[\"pos.sale.create\"]"_qs, u"c1"_qs);
    signIn(test, u"waiter"_qs, u"[]"_qs, u"w1"_qs);
    signIn(test, u"admin"_qs);
    AppDatabase& db = *test.app->providers().database.read();
    // A fixed time keeps the rows' timestamps the same from run to run.
    const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
    auto category = LocalCategoriesCompanion::insert(u"c1"_qs, u"مشروبات ساخنة وباردة من كل الأنواع"_qs, then);
    category.beneficiaryId = norvelle::testing::kTenant;
    norvelle::testing::await(db.insert(category));
    // Six products: odd indices (1, 3, 5) get category c1, indices not divisible by three (1, 2,
    // 4, 5) get a barcode, prices run 0, 2.5 up to 12.5, and product 1 has a long name with
    // markup.
    for (int i = 0; i < 6; ++i) {
        auto p = LocalProductsCompanion::insert(u"p%1"_qs.arg(i), i == 1 ? u"<b>قهوة</b> تركية بالهيل"_qs : u"شاي بالنعناع"_qs,
                                                2.5 * i, then);
        p.beneficiaryId = norvelle::testing::kTenant;
        p.categoryId = i % 2 ? std::optional(u"c1"_qs) : std::nullopt;
        p.barcode = i % 3 ? std::optional(u"62810000%1"_qs.arg(i)) : std::nullopt;
        norvelle::testing::await(db.insert(p));
    }

    Application& app = *test.app;
    app.router().go(u"/products"_qs);
    auto* products = qobject_cast<ProductsScreen*>(app.router().currentPage())->panel();
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return products->productsTable()->model()->rowCount() == 6; }));
    expectFits(app.window(), u"products"_qs);
    // Row 1's edit button puts that product into the form.
    norvelle::testing::rowButton(products->productsTable()->listView(), 1, ProductsTableCard::kActionColumn, u"تعديل"_qs)
        ->click();
    // A price written with a comma is entered so that saving fails the form's rules, and the page
    // is pictured with that error.
    products->productForm()->priceEdit()->setText(u"12,5"_qs);
    products->productForm()->saveButton()->click();
    expectFits(app.window(), u"products-editing"_qs);
    app.router().go(u"/users"_qs);
    auto* users = qobject_cast<UsersScreen*>(app.router().currentPage())->panel();
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return users->usersTable()->model()->rowCount() == 3; }));
    expectFits(app.window(), u"users"_qs);
    // Deleting an account asks first.
    norvelle::testing::rowButton(users->usersTable()->listView(), 0, UsersTableCard::kActionColumn, u"حذف"_qs)->click();
    auto* question = openDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    expectDialogFits(app.window(), *question, u"users-delete"_qs);
    question->cancelButton()->click();

    // A cashier with no permissions now signs in, so the users route shows the lock card.
    norvelle::testing::signIn(test, u"cashier"_qs, u"[]"_qs, u"c2"_qs);
    app.router().go(u"/users"_qs);
    expectFits(app.window(), u"users-locked"_qs);
}

// The reports of an admin: each tab with an open shift's sales, one of them
// in dollars, and a waiter's sale.
TEST(ScreenPictures, ReportsFitFrom400To1280Wide)
{
    TestApp test;
    using norvelle::testing::await;
    using norvelle::testing::signIn;
    signIn(test, u"waiter"_qs, u"[]"_qs, u"w1"_qs);
    signIn(test, u"admin"_qs);
    AppDatabase& db = *test.app->providers().database.read();
    // The shift opens at 00:30 today, and the sales below follow it at ten-minute steps: 00:40,
    // 00:50 and 01:00.
    const QDateTime morning(QDate::currentDate(), QTime(0, 30));
    auto shift = LocalShiftsCompanion::insert(u"5f3a9c"_qs, u"me"_qs, u"pos-1"_qs, morning);
    shift.beneficiaryId = norvelle::testing::kTenant;
    shift.openingBalance = 500.0;
    await(db.insert(shift));
    const struct {
        const char* id;
        const char* employee;
        double total;
        const char* currency;
        double rate;
        const char* method;
    } sales[] = {{"1", "me", 1250, "SDG", 1, "cash"}, {"2", "w1", 25, "USD", 7000, "bank_transfer"}, {"3", "w1", 80.5, "SDG", 1, "cash"}};
    int n = 0;
    for (const auto& s : sales) {
        ++n;
        // n is the sale's sequence number, and the receipt number is the prefix followed by the
        // sale's id.
        auto row = LocalSaleEventsCompanion::insert(QString::fromLatin1(s.id), u"pos-1"_qs, n, u"POS-AB12-"_qs + QString::fromLatin1(s.id),
                                                    u"5f3a9c"_qs, QString::fromLatin1(s.employee), s.total,
                                                    QString::fromLatin1(s.method), morning.addSecs(600 * n));
        row.beneficiaryId = norvelle::testing::kTenant;
        row.currencyCode = QString::fromLatin1(s.currency);
        row.exchangeRate = s.rate;
        row.baseAmount = s.total * s.rate;
        await(db.insert(row));
        // One item per sale; the product id alternates with n % 2, giving p1, p0, p1.
        await(db.insert(LocalSaleItemsCompanion::insert(u"i"_qs + QString::number(n), QString::fromLatin1(s.id), u"p"_qs + QString::number(n % 2),
                                                        n * 1.5, 10, n * 15)));
    }
    // The shift provider is told to check again, so it picks up the shift inserted straight into
    // the database.
    await(test.app->providers().currentShift.read()->checkOpenShift());

    Application& app = *test.app;
    app.router().go(u"/reports"_qs);
    auto* reports = qobject_cast<ReportsScreen*>(app.router().currentPage())->panel();
    ASSERT_TRUE(waitUntil([&] { return reports->shiftTab()->salesTable()->rowCount() == 3; }));
    expectFits(app.window(), u"reports-shift"_qs);
    // Tab 1 is the period tab, which waits for the same three sales; tab 2 is pictured without a
    // wait.
    reports->tabBar()->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] { return reports->periodTab()->salesTable()->rowCount() == 3; }));
    expectFits(app.window(), u"reports-period"_qs);
    reports->tabBar()->setCurrentIndex(2);
    expectFits(app.window(), u"reports-waiter-shift"_qs);

    norvelle::testing::signIn(test, u"cashier"_qs, u"[]"_qs, u"c2"_qs);
    app.router().go(u"/reports"_qs);
    expectFits(app.window(), u"reports-locked"_qs);
}

// The raw-materials ledger of an admin: the transactions page before a shift
// is open, the items page with a raw item chosen, the transactions of that
// item with a sale and an expense, and the profit tab of the reports.
TEST(ScreenPictures, LedgerPagesFitFrom400To1280Wide)
{
    TestApp test;
    using norvelle::testing::await;
    // The admin's record is kept, for opening the shift and recording the ledger entries.
    const LocalEmployee me = norvelle::testing::signIn(test, u"admin"_qs);
    Application& app = *test.app;
    AppDatabase& db = *app.providers().database.read();
    auto product = LocalProductsCompanion::insert(u"p1"_qs, u"خبز"_qs, 2.5, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    product.beneficiaryId = norvelle::testing::kTenant;
    await(db.insert(product));
    InventoryService& ledger = *app.providers().inventoryService.read();
    ASSERT_TRUE(await(ledger.addItem(u"دقيق القمح الفاخر المخصص للمخبوزات والحلويات"_qs, 12.5)).success);
    // The raw item just added is the only one in the table, so the first row is the flour.
    const QString flour = await(db.get(db::select(db.localRawItems()))).at(0).id;
    ASSERT_TRUE(await(ledger.addExpenseType(flour, u"نقل"_qs, 0.5)).success);
    ASSERT_TRUE(await(ledger.addExpenseType(flour, u"تعبئة وتغليف بأكياس ورقية"_qs, 3)).success);

    app.router().go(u"/inventory/transactions"_qs);
    // This picture is taken before any shift is open, so the transactions page shows its no-shift
    // state.
    expectFits(app.window(), u"inventory-no-shift"_qs);
    ASSERT_TRUE(await(app.providers().currentShift.read()->open(me.id, 0)));
    const QString shift = app.providers().currentShift.read()->state()->id;
    // A sale and an expense against the flour in the open shift give the transactions page and the
    // profit tab rows to show.
    ASSERT_TRUE(await(ledger.recordSale(me.id, flour, test.clock->now(), shift, 4, 12.5)).success);
    ASSERT_TRUE(await(ledger.recordExpense(me.id, test.clock->now(), u"t"_qs, flour, shift, 10, 0.5)).success);

    app.router().go(u"/inventory/items"_qs);
    auto* items = qobject_cast<InventoryItemsScreen*>(app.router().currentPage())->panel();
    ASSERT_TRUE(waitUntil([&] { return items->itemsCard()->model()->rowCount() == 2; }));
    const int row = items->itemsCard()->rowOf(flour);
    // The clicked signal is emitted directly with the flour's row, which selects it as a click
    // would.
    items->itemsCard()->listView()->table()->clicked(items->itemsCard()->model()->index(row, 0));
    expectFits(app.window(), u"inventory-items"_qs);

    app.router().go(u"/inventory/transactions"_qs);
    auto* transactions = qobject_cast<InventoryTransactionsScreen*>(app.router().currentPage())->page()->panel();
    ASSERT_TRUE(waitUntil([&] { return transactions->itemChooser()->count() == 2; }));
    // selectItem is awaited, so the flour's transactions are loaded before the pictures.
    await(transactions->selectItem(flour));
    expectFits(app.window(), u"inventory-transactions"_qs);

    app.router().go(u"/reports"_qs);
    auto* reports = qobject_cast<ReportsScreen*>(app.router().currentPage())->panel();
    // Tab 4 holds the inventory report; its table is found by type, and the test waits for the one
    // row that the ledger above produced.
    reports->tabBar()->setCurrentIndex(4);
    auto* table = reports->pages()->widget(4)->findChild<QTableWidget*>();
    ASSERT_TRUE(waitUntil([&] { return table->rowCount() == 1; }));
    expectFits(app.window(), u"reports-inventory"_qs);
}

// The floor with tables in every status, a table's order with saved lines and
// drafts, and the final statement of its account.
TEST_F(TablesFixture, TablePagesFitFrom400To1280Wide)
{
    signIn(norvelle::testing::kManager);
    openShift();
    // Eleven tables; only the one whose number starts with 3 is reserved, while 10 starts with 1
    // and VIP with V, so both are available.
    for (const char* number : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "VIP"})
        addTable(QString::fromLatin1(number), number[0] == '3' ? u"reserved"_qs : u"available"_qs);
    // Table 12 gets an open session for waiter w1 in shift-1, and its order is filled below.
    const QString table = addTable(u"12"_qs);
    const LocalTableSession session = await(tables().openSession(table, u"w1"_qs, u"shift-1"_qs));
    // One product value is reused: two teas at 2.5, then, renamed to cake, one at 5, so the saved
    // lines are worth 5 each.
    LocalProduct tea;
    tea.id = u"tea"_qs;
    tea.price = 2.5;
    await(tables().addOrderItem(session.id, tea, 2, u"w1"_qs));
    tea.id = u"cake"_qs;
    tea.price = 5;
    await(tables().addOrderItem(session.id, tea, 1, u"w1"_qs));
    ASSERT_NE(openFloor(), nullptr);
    expectFits(test.app->window(), u"tables"_qs);

    TableOrdersScreen* orders = openOrders(table, session.id);
    ASSERT_TRUE(waitUntil([&] { return orders->orderPanel()->savedRows().size() == 2; }));
    // Tapping juice adds a draft line that is not saved, next to the two saved lines.
    Q_EMIT orders->productArea()->grid()->card()->tapped(u"juice"_qs);
    expectFits(test.app->window(), u"table-orders"_qs);
    // The order pane is then rendered only at the two narrow sizes, where it replaces the
    // products.
    orders->orderToggle()->click();
    for (const QSize size : {QSize(400, 760), QSize(420, 600)}) {
        renderAt(test.app->window(), size, u"table-orders-order"_qs);
        EXPECT_EQ(test.app->window().size(), size);
    }

    test.app->window().resize(800, 600);
    // Closing with the unsaved juice must first ask; confirming leads on to the CloseTableDialog
    // with the final statement.
    orders->orderPanel()->closeButton()->click();
    // The juice tapped above is not saved: closing asks first.
    auto* asked = openDialog<ConfirmDialog>();
    ASSERT_NE(asked, nullptr);
    expectDialogFits(test.app->window(), *asked, u"table-close-unsaved"_qs);
    asked->confirmButton()->click();
    auto* statement = openDialog<CloseTableDialog>();
    ASSERT_NE(statement, nullptr);
    expectDialogFits(test.app->window(), *statement, u"table-close"_qs);
    statement->cancelButton()->click();
}

// The dialogs not pictured with their pages, over the home menu: the restore
// confirmation of a company whose name has no end, the stock warning with
// its list, the opening balance, a ledger entry, a new table.
TEST(ScreenPictures, DialogsFitFrom400To1280Wide)
{
    HomeFixture admin({"admin", "[]", true, false});
    ASSERT_NE(admin.openHome(), nullptr);
    QWidget& window = admin.test.app->window();
    // An ASSERT inside the lambda returns only from the lambda, so a missing dialog fails the test
    // while the later pictures still run; each dialog is rejected, and the wait makes sure none is
    // left open before the next.
    const auto picture = [&]<typename D>(D* dialog, const QString& name) {
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        expectDialogFits(window, *dialog, name);
        dialog->reject();
        ASSERT_TRUE(waitUntil([] { return openDialog<AppDialog>(0) == nullptr; }));
    };

    TenantBackup backup;
    backup.beneficiaryId = u"t1"_qs;
    // The company name is a word, then 200 repeats of one character, then a phrase repeated six
    // times, so it cannot fit on one line at any width.
    backup.companyName = u"شركة"_qs + QString(200, u'ـ') + u" للتجارة العامة والتوكيلات "_qs.repeated(6);
    auto restore = confirmRestore(&window, backup);
    picture(openDialog<ConfirmDialog>(), u"dialog-restore"_qs);

    ConfirmOptions warning;
    warning.title = u"تحذير: مخزون غير كافٍ"_qs;
    QStringList shortages;
    // Twelve identical shortage lines, joined with newlines, make the warning's text taller than
    // the window at 600 tall.
    for (int i = 0; i < 12; ++i)
        shortages << u"دقيق القمح الفاخر: المطلوب 12.5 كغم والمتوفر 3 كغم"_qs;
    warning.text = shortages.join(u'\n');
    warning.confirmText = u"متابعة"_qs;
    warning.cancelText = u"إلغاء البيع"_qs;
    auto stock = ConfirmDialog::ask(&window, warning);
    picture(openDialog<ConfirmDialog>(), u"dialog-stock-warning"_qs);

    InputOptions balance;
    balance.title = u"فتح وردية"_qs;
    balance.label = u"الرصيد الافتتاحي"_qs;
    balance.text = u"0"_qs;
    balance.confirmText = u"فتح"_qs;
    // The opening-balance question starts with 0 in its number field.
    auto opening = InputDialog::askNumber(&window, balance);
    picture(openDialog<InputDialog>(), u"dialog-opening-balance"_qs);

    NamePriceOptions entry;
    entry.title = u"إضافة صنف"_qs;
    entry.nameLabel = u"اسم الصنف"_qs;
    entry.priceLabel = u"سعر الوحدة"_qs;
    entry.confirmText = u"إضافة"_qs;
    auto ledger = NamePriceDialog::ask(&window, entry);
    picture(openDialog<NamePriceDialog>(), u"dialog-ledger-entry"_qs);

    // The new-table question is pictured with the last of the shared InputDialog checks.
    auto table = askTableNumber(&window);
    picture(openDialog<InputDialog>(), u"dialog-new-table"_qs);
}
