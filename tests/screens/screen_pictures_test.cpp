#include "screens/login/login_screen.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "screens/staff_pages.h"
#include "screens/users/users_panel.h"
#include "screens/users/users_screen.h"
#include "screens/users/users_table_card.h"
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
#include "ui/page_header.h"
#include "ui/page_frame.h"
#include "ui/progress_button.h"
#include "ui/responsive_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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

// The catalogue and staff pages of an admin, with a few rows, the product
// form editing and failing its rules; and the lock card of a user without the
// permission.
TEST(ScreenPictures, CatalogueAndStaffPagesFitFrom400To1280Wide)
{
    TestApp test;
    using norvelle::testing::signIn;
    signIn(test, u"cashier"_qs, u"[\"pos.sale.create\"]"_qs, u"c1"_qs);
    signIn(test, u"waiter"_qs, u"[]"_qs, u"w1"_qs);
    signIn(test, u"admin"_qs);
    AppDatabase& db = *test.app->providers().database.read();
    const QDateTime then(QDate(2025, 1, 1), QTime(9, 0));
    auto category = LocalCategoriesCompanion::insert(u"c1"_qs, u"مشروبات ساخنة وباردة من كل الأنواع"_qs, then);
    category.beneficiaryId = norvelle::testing::kTenant;
    norvelle::testing::await(db.insert(category));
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
    norvelle::testing::rowButton(products->productsTable()->listView(), 1, ProductsTableCard::kActionColumn, u"تعديل"_qs)
        ->click();
    products->productForm()->priceEdit()->setText(u"12,5"_qs);
    products->productForm()->saveButton()->click();
    expectFits(app.window(), u"products-editing"_qs);
    app.router().go(u"/users"_qs);
    auto* users = qobject_cast<UsersScreen*>(app.router().currentPage())->panel();
    ASSERT_TRUE(norvelle::testing::waitUntil([&] { return users->usersTable()->model()->rowCount() == 3; }));
    expectFits(app.window(), u"users"_qs);

    norvelle::testing::signIn(test, u"cashier"_qs, u"[]"_qs, u"c2"_qs);
    app.router().go(u"/users"_qs);
    expectFits(app.window(), u"users-locked"_qs);
}
