/*
 * Tests CatalogueService on a fresh database with the fixture's fixed clock and counting ids. A
 * write that creates a row takes one id for the row and one for its sync-queue entry, so a new
 * category gets id-1 and its entry id-2; edits and deletions take only the entry's id. Checks
 * cover the rows, the pending queue entries with their JSON payloads, and the returned
 * WriteResult. For refused or failing writes, products, categories and the queue must stay as they
 * were.
 */
#include "services/catalogue/catalogue_fixture.h"
#include "services/catalogue/catalogue_service.h"

#include <limits>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::kMomentStored;
using norvelle::testing::kMomentText;

namespace {

class Catalogue : public norvelle::testing::CatalogueFixture {
protected:
    // The tenant defaults to t1; nullopt gives a service whose rows carry an empty beneficiary id.
    CatalogueService& service(std::optional<QString> tenant = u"t1"_qs)
    {
        return make<CatalogueService>(database, tenant, ids(), clock);
    }

    // A product row as a test sets it up, with a cost and unit the screen
    // never writes.
    void addProductRow(const QString& id, const QString& tenant)
    {
        // The 2025-01-01 09:00 time and category c-old let a test see an edit replace the time and
        // clear the category.
        auto p = LocalProductsCompanion::insert(id, u"قديم"_qs, 3.0, QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
        p.beneficiaryId = tenant;
        p.categoryId = u"c-old"_qs;
        p.costPrice = 1.25;
        p.unit = u"kg"_qs;
        await(db.insert(p));
    }

    // Used after refused writes; those tests add no category or queue entry of their own, so any
    // count above zero came from the service.
    void expectNothingWritten()
    {
        EXPECT_EQ(count(db.localCategories()), 0u);
        EXPECT_EQ(count(db.syncQueue()), 0u);
    }
};

} // namespace

TEST_F(Catalogue, AddingACategoryWritesTheRowAndItsEntry)
{
    // The name is trimmed and the row takes id-1 from the counter.
    EXPECT_EQ(await(service().addCategory(u"  مشروبات  "_qs)), WriteResult::done(u"id-1"_qs, u"تم إضافة التصنيف الجديد بنجاح"_qs));
    EXPECT_EQ(row(db.localCategories(), u"id-1"_qs), (LocalCategory{u"t1"_qs, u"id-1"_qs, u"مشروبات"_qs, false, kMomentStored}));
    EXPECT_EQ(entry(u"id-2"_qs),
              pending(u"id-2"_qs, u"category"_qs, u"{\"id\":\"id-1\",\"name\":\"مشروبات\",\"updatedAt\":\"%1\"}"_qs.arg(kMomentText)));

    // Without a tenant the row carries the empty key.
    ASSERT_TRUE(await(service(std::nullopt).addCategory(u"حلويات"_qs)).success);
    EXPECT_EQ(row(db.localCategories(), u"id-3"_qs)->beneficiaryId, u"");
}

TEST_F(Catalogue, AddingAndEditingAProduct)
{
    CatalogueService& catalogue = service();
    // A price of -5 is accepted and a blank barcode is stored as null; unit defaults to piece and
    // cost to 0.
    const WriteResult added = await(catalogue.saveProduct({.name = u" شاي "_qs, .price = -5, .barcode = u"   "_qs}));
    EXPECT_EQ(added, WriteResult::done(u"id-1"_qs, u"تم إضافة المنتج بنجاح"_qs));
    EXPECT_EQ(row(db.localProducts(), u"id-1"_qs),
              (LocalProduct{u"t1"_qs, u"id-1"_qs, std::nullopt, u"شاي"_qs, std::nullopt, -5, 0.0, u"piece"_qs, false, kMomentStored}));
    EXPECT_EQ(entry(u"id-2"_qs),
              pending(u"id-2"_qs, u"product"_qs,
                      u"{\"id\":\"id-1\",\"categoryId\":null,\"name\":\"شاي\",\"barcode\":null,\"price\":-5.0,"
                      "\"updatedAt\":\"%1\",\"isDeleted\":false}"_qs.arg(kMomentText)));

    // An edit rewrites what the form holds and leaves cost, unit, tenant and
    // flag alone; none of the category clears it.
    addProductRow(u"p-9"_qs, u"t1"_qs);
    // later() moves the clock once, and both the row's time and the entry's payload take that
    // moment.
    const QString at = later();
    const WriteResult edited = await(catalogue.saveProduct(
        {.editingId = u"p-9"_qs, .name = u"قهوة"_qs, .price = 12, .barcode = u" 628 "_qs, .categoryId = std::nullopt}));
    EXPECT_EQ(edited, WriteResult::done(u"p-9"_qs, u"تم تعديل المنتج بنجاح"_qs));
    EXPECT_EQ(row(db.localProducts(), u"p-9"_qs),
              (LocalProduct{u"t1"_qs, u"p-9"_qs, std::nullopt, u"قهوة"_qs, u"628"_qs, 12, 1.25, u"kg"_qs, false, kLaterStored}));
    EXPECT_EQ(entry(u"id-3"_qs),
              pending(u"id-3"_qs, u"product"_qs,
                      u"{\"id\":\"p-9\",\"categoryId\":null,\"name\":\"قهوة\",\"barcode\":\"628\",\"price\":12.0,"
                      "\"updatedAt\":\"%1\",\"isDeleted\":false}"_qs.arg(at),
                      kLaterStored));

    // This edit's entry takes id-4, since edits use no id for the row.
    ASSERT_TRUE(await(catalogue.saveProduct({.editingId = u"p-9"_qs, .name = u"قهوة"_qs, .price = 0.1, .categoryId = u"c-2"_qs})).success);
    EXPECT_EQ(row(db.localProducts(), u"p-9"_qs)->categoryId, u"c-2");
    EXPECT_TRUE(entry(u"id-4"_qs).payloadJson.startsWith(u"{\"id\":\"p-9\",\"categoryId\":\"c-2\","));
}

TEST_F(Catalogue, DeletingAProductSetsOnlyItsFlag)
{
    addProductRow(u"p-1"_qs, u"t1"_qs);
    const auto before = *row(db.localProducts(), u"p-1"_qs);
    const QString at = later();

    EXPECT_EQ(await(service().deleteProduct(u"p-1"_qs)), WriteResult::done(u"p-1"_qs, u"تم حذف المنتج بنجاح"_qs));
    LocalProduct expected = before;
    expected.isDeleted = true; // the last edit time stays
    EXPECT_EQ(row(db.localProducts(), u"p-1"_qs), expected);
    // The payload carries the later time even though the row keeps its old updated_at.
    EXPECT_EQ(entry(u"id-1"_qs),
              pending(u"id-1"_qs, u"product"_qs, u"{\"id\":\"p-1\",\"isDeleted\":true,\"updatedAt\":\"%1\"}"_qs.arg(at), kLaterStored));
}

TEST_F(Catalogue, RefusedWritesLeaveEverythingAsItWas)
{
    addProductRow(u"mine"_qs, u"t1"_qs);
    addProductRow(u"theirs"_qs, u"t2"_qs);
    const auto products = await(db.get(db::select(db.localProducts())));
    // NaN and infinity are both refused with the same message as unparsable text.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CatalogueService& catalogue = service();

    const struct {
        const char* what;
        std::function<QCoro::Task<WriteResult>()> write;
        QString message;
    } cases[] = {
        {"blank category", [&] { return catalogue.addCategory(u" \t "_qs); }, u"مطلوب"_qs},
        {"blank name", [&] { return catalogue.saveProduct({.name = u"  "_qs, .price = 1}); }, u"الرجاء إدخال اسم المنتج"_qs},
        {"NaN price", [&] { return catalogue.saveProduct({.name = u"شاي"_qs, .price = nan}); }, u"رقم غير صحيح"_qs},
        {"infinite price", [&] { return catalogue.saveProduct({.editingId = u"mine"_qs, .name = u"شاي"_qs, .price = -inf}); }, u"رقم غير صحيح"_qs},
        {"edit of a missing product", [&] { return catalogue.saveProduct({.editingId = u"gone"_qs, .name = u"شاي"_qs, .price = 1}); }, u"المنتج غير موجود"_qs},
        {"edit of another tenant's", [&] { return catalogue.saveProduct({.editingId = u"theirs"_qs, .name = u"شاي"_qs, .price = 1}); }, u"المنتج غير موجود"_qs},
        {"deletion of a missing product", [&] { return catalogue.deleteProduct(u"gone"_qs); }, u"المنتج غير موجود"_qs},
        {"deletion of another tenant's", [&] { return catalogue.deleteProduct(u"theirs"_qs); }, u"المنتج غير موجود"_qs},
    };
    // Each refused write must leave every product, including the other tenant's, as listed before
    // the loop.
    for (const auto& c : cases) {
        EXPECT_EQ(await(c.write()), WriteResult::refused(c.message)) << c.what;
        EXPECT_EQ(await(db.get(db::select(db.localProducts()))), products) << c.what;
        expectNothingWritten();
    }
}

TEST_F(Catalogue, AFailingQueueWriteTakesTheRowWithIt)
{
    addProductRow(u"p-1"_qs, u"t1"_qs);
    const auto products = await(db.get(db::select(db.localProducts())));
    // Every id is the same, so each queue insert collides with the occupied entry; the row written
    // in the same step must be undone with it.
    CatalogueService& catalogue = make<CatalogueService>(database, u"t1"_qs, [] { return u"taken"_qs; }, clock);
    occupyQueueId(u"taken"_qs);

    const struct {
        const char* what;
        std::function<QCoro::Task<WriteResult>()> write;
    } cases[] = {
        {"category", [&] { return catalogue.addCategory(u"مشروبات"_qs); }},
        {"new product", [&] { return catalogue.saveProduct({.name = u"شاي"_qs, .price = 1}); }},
        {"edit", [&] { return catalogue.saveProduct({.editingId = u"p-1"_qs, .name = u"شاي"_qs, .price = 1}); }},
        {"deletion", [&] { return catalogue.deleteProduct(u"p-1"_qs); }},
    };
    for (const auto& c : cases) {
        const WriteResult result = await(c.write());
        EXPECT_FALSE(result.success) << c.what;
        EXPECT_TRUE(result.message.startsWith(u"تعذّر حفظ التغييرات: ") && result.message.contains(u"UNIQUE"))
            << c.what << ": " << result.message.toStdString();
        EXPECT_EQ(count(db.localCategories()), 0u) << c.what;
        EXPECT_EQ(await(db.get(db::select(db.localProducts()))), products) << c.what;
        // Only the occupied entry remains after each failed write.
        EXPECT_EQ(count(db.syncQueue()), 1u) << c.what;
    }
}

TEST_F(Catalogue, FieldRules)
{
    const struct {
        const char* text;
        std::optional<QString> price;
    } prices[] = {
        {"", u"مطلوب"_qs},
        {"  ", u"مطلوب"_qs},
        {"12,5", u"رقم غير صحيح"_qs},
        {"12 ج", u"رقم غير صحيح"_qs},
        {"nan", u"رقم غير صحيح"_qs},
        {"-5", std::nullopt},
        {"0", std::nullopt},
        {" 12.5 ", std::nullopt},
    };
    // A comma decimal or a unit suffix is refused, spaces around the number are trimmed, and
    // negatives and zero pass.
    for (const auto& c : prices)
        EXPECT_EQ(CatalogueService::priceError(QString::fromUtf8(c.text)), c.price) << c.text;

    EXPECT_EQ(CatalogueService::productNameError(u" \t"_qs), u"الرجاء إدخال اسم المنتج"_qs);
    EXPECT_EQ(CatalogueService::productNameError(u" شاي "_qs), std::nullopt);
    EXPECT_EQ(CatalogueService::categoryNameError(u"  "_qs), u"مطلوب"_qs);
}
