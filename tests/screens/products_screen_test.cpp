/*
 * Drives the products page through its widgets as a user would, against a TestApp whose database
 * the fixture seeds and reads directly. The fixture's open() goes to /products and waits until the
 * product list is Ready and the category row shows, so each test starts on a loaded page.
 * addProduct and product write and read LocalProduct rows of tenant kTenant. queued() counts the
 * sync queue, which tells whether a form wrote anything. The tests cover the permission gate and
 * its lock card, adding a category and then a product, editing and cancelling from a row,
 * deleting, and the field checks.
 */
#include "screens/row_action_texts.h"
#include "screens/products/category_form_card.h"
#include "screens/products/product_form_card.h"
#include "screens/products/products_panel.h"
#include "screens/products/products_screen.h"
#include "screens/products/products_table_card.h"
#include "screens/staff_pages.h"
#include "ui/elided_label.h"
#include "ui/form_row.h"
#include "ui/labeled_field.h"
#include "ui/lock_card.h"
#include "ui/number_field.h"
#include "ui/page_header.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace norvelle;
using namespace norvelle::testing;

namespace {


// Holds one TestApp per test, and every helper reaches the database through its providers. The
// rows a helper inserts are therefore the ones the page's lists are expected to show.
class ProductsScreenTest : public ::testing::Test {
protected:
    AppDatabase& db() { return *test.app->providers().database.read(); }

    // Opens the page as the signed-in user and waits for both lists.
    ProductsPanel* open()
    {
        // The route is changed first and the page is checked after. If the router lands elsewhere,
        // qobject_cast yields null, and the EXPECTs record the failure while null is still
        // returned. That is why callers ASSERT on the result.
        test.app->router().go(u"/products"_qs);
        auto* screen = qobject_cast<ProductsScreen*>(test.app->router().currentPage());
        EXPECT_NE(screen, nullptr);
        ProductsPanel* panel = screen ? screen->panel() : nullptr;
        EXPECT_NE(panel, nullptr);
        if (panel) {
            // Both conditions are awaited because tests use the category drop-down right after
            // open(). A timeout is only EXPECTed, so the panel is still returned to the caller.
            EXPECT_TRUE(waitUntil([&] {
                return panel->productsTable()->model()->state() == LiveTableModelBase::State::Ready &&
                       panel->productForm()->categoryRow()->isVisibleTo(panel);
            }));
        }
        return panel;
    }

    // Writes a product straight into the database with a fixed update time, bypassing the forms.
    // The category stays empty unless given, and the id given need not match any stored category.
    void addProduct(const QString& id, const QString& name, double price, std::optional<QString> categoryId = {})
    {
        auto row = LocalProductsCompanion::insert(id, name, price, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        row.beneficiaryId = kTenant;
        row.categoryId = std::move(categoryId);
        // await blocks until the insert completes, so the row exists before the page is opened.
        await(db().insert(row));
    }

    // Reads a row by id whatever the page shows, including a soft-deleted one. It yields nullopt
    // when no row has that id.
    std::optional<LocalProduct> product(const QString& id)
    {
        auto& p = db().localProducts();
        return await(db().getSingleOrNull(db::select(p).where(p.id.equals(id))));
    }

    // Counts every queued row. Tests compare the count before and after an action to tell whether
    // the action wrote anything.
    size_t queued() { return await(db().get(db::select(db().syncQueue()))).size(); }

    TestApp test;
};

} // namespace

// The page opens only to holders of the permission, and follows the signed-in
// user: losing the permission leaves only the lock card, whose button goes home.
TEST_F(ProductsScreenTest, OnlyHoldersOfThePermissionGetThePage)
{
    // Each case signs in under a new user id, u1 to u5. A manager holding other permissions is
    // refused, and so is a permissions string that is not JSON. Admin gets in with an empty list.
    const struct {
        const char* role;
        const char* permissions;
        bool allowed;
    } cases[] = {
        {"cashier", "[]", false},
        {"manager", R"(["pos.user.manage","pos.report.view"])", false},
        {"cashier", "not json", false},
        {"cashier", R"(["pos.product.manage"])", true},
        {"admin", "[]", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.permissions);
        // ++n runs before arg, so the first case signs in as u1.
        signIn(test, QString::fromLatin1(c.role), QString::fromLatin1(c.permissions), u"u%1"_qs.arg(++n));
        test.app->router().go(u"/products"_qs);
        auto* screen = qobject_cast<ProductsScreen*>(test.app->router().currentPage());
        ASSERT_NE(screen, nullptr);
        // For every case exactly one of the panel and the lock card exists, never both.
        EXPECT_EQ(screen->panel() != nullptr, c.allowed);
        EXPECT_EQ(screen->lockCard() == nullptr, c.allowed);
    }

    // The page that is open closes when the user's permission goes away.
    auto* screen = qobject_cast<ProductsScreen*>(test.app->router().currentPage());
    // The page is already open under u5, who holds the permission. Signing in as a cashier with no
    // permissions must turn it into the lock card without any navigation, and the wait covers that
    // reaction arriving later.
    signIn(test, u"cashier"_qs, u"[]"_qs, u"u9"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->lockCard() != nullptr; }));
    EXPECT_EQ(screen->panel(), nullptr) << "nothing of the page stays";
    LockCard* lock = screen->lockCard();
    EXPECT_EQ(lock->textLabel()->text(), u"عذراً، ليس لديك الصلاحية الكافية لإدارة المنتجات والأصناف.");
    EXPECT_EQ(lock->button()->text(), u"العودة للرئيسية");
    // The lock card's only button leaves for /home.
    lock->button()->click();
    EXPECT_EQ(test.app->router().currentPath(), u"/home");
}

// A category and then a product in it, typed as a person would: the product
// is stored trimmed, listed under its category's name and the form is empty again.
TEST_F(ProductsScreenTest, AddsACategoryAndAProductThroughTheForms)
{
    signIn(test, u"admin"_qs);
    ProductsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->header()->titleLabel()->text(), u"إدارة الأصناف والمنتجات");

    CategoryFormCard* categories = panel->categoryForm();
    // The padding checks that the name is trimmed, since the drop-down later lists it without the
    // spaces.
    categories->nameEdit()->setText(u"  مشروبات  "_qs);
    categories->addButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم إضافة التصنيف الجديد بنجاح"_qs));
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Success);
    EXPECT_TRUE(categories->nameEdit()->text().isEmpty());

    ProductFormCard* form = panel->productForm();
    QComboBox* box = form->categoryBox();
    // The drop-down fills from the stored categories only after the insert lands, so the test
    // waits for its single item.
    ASSERT_TRUE(waitUntil([&] { return box->count() == 1; }));
    EXPECT_EQ(box->itemText(0), u"مشروبات");
    // A new product form must not preselect a category, even when only one exists.
    EXPECT_EQ(box->currentIndex(), -1) << "no category until one is chosen";
    form->nameEdit()->setText(u" شاي "_qs);
    // A price of 0 passes the form's checks.
    form->priceEdit()->setText(u"0"_qs);
    // A barcode of spaces only is stored as no barcode, as checked below.
    form->barcodeEdit()->setText(u"   "_qs);
    // The Down arrow moves the drop-down from index -1 to 0. This picks the only category by
    // keyboard.
    QTest::keyClick(box, Qt::Key_Down);
    form->saveButton()->click();
    ASSERT_TRUE(snackShows(test, u"تم إضافة المنتج بنجاح"_qs));

    auto* model = panel->productsTable()->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    const LocalProduct stored = model->rowAt(0);
    EXPECT_EQ(stored.name, u"شاي");
    EXPECT_EQ(stored.barcode, std::nullopt);
    EXPECT_EQ(stored.price, 0.0);
    EXPECT_EQ(stored.beneficiaryId, kTenant);
    // Column 1 holds the category's name, column 2 the price with two decimals and the currency
    // sign, and column 3 the barcode or "-" when there is none.
    EXPECT_EQ(columnTexts(*model, 1), QStringList{u"مشروبات"_qs});
    EXPECT_EQ(columnTexts(*model, 2), QStringList{u"0.00 ج"_qs});
    EXPECT_EQ(columnTexts(*model, 3), QStringList{u"-"_qs});
    EXPECT_FALSE(form->isEditing());
    EXPECT_TRUE(form->nameEdit()->text().isEmpty());
    EXPECT_EQ(form->selectedCategoryId(), std::nullopt);
    EXPECT_EQ(box->currentIndex(), -1);
    // Two queued writes: one for the category and one for the product.
    EXPECT_EQ(queued(), 2u);
}

// Editing fills the form from the row; saving keeps the untouched category
// and returns the form to adding. Cancelling drops the edit without a write.
TEST_F(ProductsScreenTest, EditsAProductFromItsRow)
{
    signIn(test, u"admin"_qs);
    // The category is written straight to the database under id c1, which p1 refers to.
    auto category = LocalCategoriesCompanion::insert(u"c1"_qs, u"مخبوزات"_qs, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    category.beneficiaryId = kTenant;
    await(db().insert(category));
    addProduct(u"p1"_qs, u"كعك"_qs, 12, u"c1"_qs);
    addProduct(u"p2"_qs, u"خبز"_qs, 3, u"gone"_qs); // its category is not listed
    ProductsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    auto* table = panel->productsTable();
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == 2; }));
    // The second row shows "-" because the id "gone" matches no listed category.
    EXPECT_EQ(columnTexts(*table->model(), 1), (QStringList{u"مخبوزات"_qs, u"-"_qs}));

    ProductFormCard* form = panel->productForm();
    // Opens row 0, p1, for editing through the edit button in the action column.
    rowButton(table->listView(), 0, ProductsTableCard::kActionColumn, kEdit)->click();
    EXPECT_EQ(form->title(), u"تعديل بيانات المنتج");
    EXPECT_EQ(form->saveButton()->text(), u"تحديث البيانات");
    EXPECT_TRUE(form->cancelButton()->isVisibleTo(form));
    EXPECT_EQ(form->nameEdit()->text(), u"كعك");
    // The stored price 12 is shown in the edit field as "12.0".
    EXPECT_EQ(form->priceEdit()->text(), u"12.0");
    EXPECT_EQ(form->categoryBox()->currentText(), u"مخبوزات");

    form->priceEdit()->setText(u"12.75"_qs);
    form->barcodeEdit()->setText(u"6251"_qs);
    // Saved by keys in a window that has them.
    test.app->window().show();
    QApplication::setActiveWindow(&test.app->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&test.app->window()));
    // Focus is put on the save button so that the Space press starts from it. The later check then
    // expects focus to have moved on to the row.
    form->saveButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->saveButton(), Qt::Key_Space);
    ASSERT_TRUE(snackShows(test, u"تم تعديل المنتج بنجاح"_qs));
    // The model catches up with the write only later, so the test waits for the new price text to
    // appear.
    ASSERT_TRUE(waitUntil([&] { return columnTexts(*table->model(), 2).contains(u"12.75 ج"_qs); }));
    // The keys go back to the edited row's "تعديل", which says the row as it is now.
    QToolButton* edit = nullptr;
    // The button is fetched again on every poll instead of being kept from before the save. The
    // check passes only when window focus sits on it.
    EXPECT_TRUE(waitUntil([&] {
        edit = rowButton(table->listView(), 0, ProductsTableCard::kActionColumn, kEdit);
        return edit && test.app->window().focusWidget() == edit;
    })) << "the keys are on " << test.app->window().focusWidget();
    // The accessible name is built from the row's current name and new price.
    EXPECT_EQ(edit ? edit->accessibleName() : QString(), u"تعديل: كعك، 12.75 ج");
    const std::optional<LocalProduct> edited = product(u"p1"_qs);
    ASSERT_TRUE(edited);
    // The drop-down was never touched during the edit, so the stored c1 is kept.
    EXPECT_EQ(edited->categoryId, u"c1"_qs) << "the untouched drop-down keeps the category";
    EXPECT_EQ(edited->barcode, u"6251"_qs);
    // After the save the form is back in add mode: add title, add button text, and no cancel
    // button.
    EXPECT_EQ(form->title(), u"إضافة منتج جديد");
    EXPECT_EQ(form->saveButton()->text(), u"حفظ المنتج");
    EXPECT_FALSE(form->cancelButton()->isVisibleTo(form));

    // The second row's category is unknown: saving it keeps that id too.
    rowButton(table->listView(), 1, ProductsTableCard::kActionColumn, kEdit)->click();
    // The drop-down shows nothing for the unknown category, yet the form still holds "gone" as the
    // selected id.
    EXPECT_EQ(form->categoryBox()->currentIndex(), -1);
    EXPECT_EQ(form->selectedCategoryId(), u"gone"_qs);
    // Counted before cancelling, so the comparison below shows that cancelling queued nothing.
    const size_t before = queued();
    form->cancelButton()->click();
    EXPECT_FALSE(form->isEditing());
    EXPECT_TRUE(form->nameEdit()->text().isEmpty());
    EXPECT_EQ(form->selectedCategoryId(), std::nullopt);
    EXPECT_EQ(queued(), before);
}

// The bin deletes at once: the row leaves the list, the product stays in the
// database flagged, and the deletion is confirmed in red.
TEST_F(ProductsScreenTest, DeletesAProductAtOnce)
{
    signIn(test, u"admin"_qs);
    addProduct(u"p1"_qs, u"كعك"_qs, 12);
    addProduct(u"p2"_qs, u"خبز"_qs, 3);
    ProductsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    auto* model = panel->productsTable()->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 2; }));

    // Row 0 here is p1, since only p2 is left at row 0 after the delete.
    rowButton(panel->productsTable()->listView(), 0, ProductsTableCard::kActionColumn, kDelete)->click();
    ASSERT_TRUE(snackShows(test, u"تم حذف المنتج بنجاح"_qs));
    // The delete confirmation uses the Error kind even though it reports success.
    EXPECT_EQ(test.app->window().snackBar().currentKind(), SnackBarHost::Kind::Error);
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    EXPECT_EQ(model->rowAt(0).id, u"p2");
    const std::optional<LocalProduct> deleted = product(u"p1"_qs);
    ASSERT_TRUE(deleted);
    // The row stays in the database with isDeleted set, while the list drops it.
    EXPECT_TRUE(deleted->isDeleted);
}

// The forms check their fields only when their button is pressed, and write
// nothing while a field fails.
TEST_F(ProductsScreenTest, ShowsTheFieldRulesAndWritesNothing)
{
    signIn(test, u"admin"_qs);
    ProductsPanel* panel = open();
    ASSERT_NE(panel, nullptr);
    ProductFormCard* form = panel->productForm();
    // Blank and whitespace-only names get the name error, and an empty or blank price gets the
    // "required" text. A comma decimal, trailing letters and "nan" each get the invalid-number
    // text. A price of -5 draws no price error.
    const struct {
        const char* name;
        const char* price;
        const char* nameError;
        const char* priceError;
    } cases[] = {
        {"", "", "الرجاء إدخال اسم المنتج", "مطلوب"},
        {"   ", "  ", "الرجاء إدخال اسم المنتج", "مطلوب"},
        {"شاي", "12,5", "", "رقم غير صحيح"},
        {"شاي", "12a", "", "رقم غير صحيح"},
        {"شاي", "nan", "", "رقم غير صحيح"},
        {"", "-5", "الرجاء إدخال اسم المنتج", ""},
    };
    for (const auto& c : cases) {
        // Traced by price, since the names repeat across cases.
        SCOPED_TRACE(c.price);
        form->nameEdit()->setText(QString::fromUtf8(c.name));
        form->priceEdit()->setText(QString::fromUtf8(c.price));
        form->saveButton()->click();
        EXPECT_EQ(form->nameRow()->errorText(), QString::fromUtf8(c.nameError));
        EXPECT_EQ(form->priceRow()->errorText(), QString::fromUtf8(c.priceError));
    }
    form->nameEdit()->setText(u"شاي"_qs);
    // Fixing the name by typing leaves the old error shown, because fields are checked only when
    // the button is pressed.
    EXPECT_EQ(form->nameRow()->errorText(), u"الرجاء إدخال اسم المنتج") << "no check while typing";

    panel->categoryForm()->nameEdit()->setText(u"  "_qs);
    panel->categoryForm()->addButton()->click();
    EXPECT_EQ(panel->categoryForm()->nameRow()->errorText(), u"مطلوب");
    // Pending events are run first, so that any write the failed press had started would be queued
    // before counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(queued(), 0u);
}
