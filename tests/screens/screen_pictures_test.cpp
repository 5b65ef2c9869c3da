#include "printing/printing_fakes.h"
#include "screens/login/login_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/lan_link_host.h"
#include "widgets/pairing_details.h"
#include "widgets/printer_settings_card.h"
#include "screens/splash/splash_screen.h"
#include "support/async.h"
#include "support/screenshots.h"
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
#include "ui/page_frame.h"
#include "ui/progress_button.h"
#include "ui/responsive_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::renderAt;
using norvelle::testing::TestApp;

namespace {

const QSize sizes[] = {{400, 760}, {800, 600}, {1280, 800}};

// Renders the window at each width; a page whose content cannot shrink to
// the width forces the window wider.
void expectFits(QWidget& window, const QString& name)
{
    for (QSize size : sizes) {
        renderAt(window, size, name);
        EXPECT_EQ(window.width(), size.width()) << name.toStdString();
    }
}

} // namespace

TEST(ScreenPictures, EveryPageFitsFrom400To1280Wide)
{
    TestApp test;
    Application& app = *test.app;
    for (const char* path : {"/login", "/link-qr-scan", "/home", "/link-pairing"}) {
        app.router().go(QString::fromLatin1(path));
        expectFits(app.window(), QString::fromLatin1(path).mid(1));
    }

    app.router().go(u"/login"_qs);
    auto* login = qobject_cast<LoginScreen*>(app.router().currentPage());
    login->phoneField()->setText(u"0912345678"_qs);
    login->passwordField()->setText(u"secret"_qs);
    login->submitButton()->setBusy(true); // as while a sign-in is awaited
    expectFits(app.window(), u"login-busy"_qs);

    test.preferences->setString(u"device_role"_qs, u"client"_qs);
    test.preferences->setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    test.preferences->setInt(u"link_host_port"_qs, 8781);
    app.providers().deviceRole.invalidate();
    app.router().go(u"/login"_qs);
    expectFits(app.window(), u"login-client"_qs);

    SplashScreen splash(app.context(), nullptr, std::chrono::hours(1));
    splash.show();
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
    norvelle::testing::await(db.insert(LocalProductsCompanion::insert(u"p2"_qs, u"<b>قهوة</b>"_qs, 12.5, now)));

    QWidget window;
    auto* frame = new PageFrame;
    auto* bar = new QFrame;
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
    rules.addRow(price, price->edit(), FieldRules::allOf({FieldRules::required(), FieldRules::decimal(u"رقم غير صحيح"_qs)}));
    price->edit()->setText(u"12a"_qs);
    rules.validate();

    LiveTableModel<LocalProduct> model({
        {u"اسم المنتج"_qs, [](const LocalProduct& p) { return p.name; }, {}, Qt::AlignVCenter | Qt::AlignLeading, true},
        {u"السعر"_qs, [](const LocalProduct& p) { return QString::number(p.price, 'f', 2) + u" ج"_qs; }},
        {u"الباركود"_qs, [](const LocalProduct& p) { return p.barcode.value_or(u"-"_qs); }},
    });
    auto& products = db.localProducts();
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
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return model.rowCount() == 2; }));
    expectFits(window, u"kit-page"_qs);

    LockCard locked(u"شاشة مغلقة - صلاحية غير كافية"_qs, u"عذراً، ليس لديك الصلاحية الكافية لإدارة المنتجات والأصناف."_qs,
                    u"العودة للرئيسية"_qs);
    expectFits(locked, u"kit-lock"_qs);
}

// The settings of a main cashier and of a client, and the pairing details a
// running LAN host shows (the host cannot listen yet, so they are pictured
// on their own).
TEST(ScreenPictures, SettingsFitFrom400To1280Wide)
{
    auto printers = std::make_shared<norvelle::testing::FakePrinterBackend>();
    printers->printers = {{u"Kitchen-80mm"_qs, false}, {u"Front"_qs, true}};
    TestApp test({}, [printers](PlatformServices& platform) { platform.printerBackend = printers; });
    Application& app = *test.app;
    test.preferences->setString(u"currencies_json"_qs,
                                uR"([{"code":"USD","name":"دولار أمريكي","symbol":"د","rate":7000},{"code":"EUR","name":"يورو","symbol":"€","rate":0.5}])"_qs);
    app.router().go(u"/settings"_qs);
    ASSERT_TRUE(norvelle::testing::waitUntil([&] {
        auto* page = qobject_cast<SettingsScreen*>(app.router().currentPage());
        return page && page->printerCard() && !page->printerCard()->isLoadingPrinters();
    }));
    // The whole column too, which the window shows only in part.
    for (QSize size : sizes) {
        renderAt(app.window(), size, u"settings"_qs);
        EXPECT_EQ(app.window().width(), size.width());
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
    app.providers().deviceRole.invalidate();
    app.router().go(u"/settings"_qs);
    expectFits(app.window(), u"settings-client"_qs);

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
