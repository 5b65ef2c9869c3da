/*
 * Tests PrinterChoices, which decodes the category_printers preference (a JSON object from
 * category id to printer name) and writes it back together with customer_receipt_printer. Also
 * tests PrinterSettingsCard, which shows one chooser per category plus one for the customer
 * receipt once both its printer list and its category list are set. In every chooser, item 0 is
 * the default printer, which stands for no stored entry.
 */
#include "platform/preferences_store.h"
#include "support/async.h"
#include "widgets/printer_choices.h"
#include "widgets/printer_settings_card.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace norvelle;
using norvelle::testing::await;
using norvelle::testing::waitUntil;

// A stored value that is absent, empty, not JSON or not an object decodes to no entries. An object
// keeps its key order, and a number value becomes its text form.
TEST(PrinterChoices, StoredCategoryPrintersDecodeOrFallBackToNone)
{
    using Entries = PrinterChoices::Entries;
    const struct {
        const char* label;
        std::optional<QString> stored;
        Entries entries;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"empty", u""_qs, {}},
        {"not JSON", u"{c1:"_qs, {}},
        {"an array", u"[\"p\"]"_qs, {}},
        {"names in stored order", uR"({"c2":"Kitchen","uncategorized":"Bar"})"_qs,
         {{u"c2"_qs, u"Kitchen"_qs}, {u"uncategorized"_qs, u"Bar"_qs}}},
        {"a number in its text form", uR"({"c1":5})"_qs, {{u"c1"_qs, u"5"_qs}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PrinterChoices::decodeCategoryPrinters(c.stored), c.entries);
    }
}

TEST(PrinterChoices, SaveKeepsUnknownEntriesAndRemovesTheDefaultReceiptPrinter)
{
    auto prefs = PreferencesStore::inMemory();
    // "gone" names no category yet must survive the save, since this store is not checked against
    // any category list.
    prefs->setString(u"category_printers"_qs, uR"({"gone":"Bar","uncategorized":"Bar","c1":"Kitchen"})"_qs);
    prefs->setString(u"customer_receipt_printer"_qs, u"Front"_qs);
    PrinterChoices choices = PrinterChoices::fromPrefs(*prefs);
    // Clearing c1 removes its entry, and the new c2 is added at the end, so the stored order is
    // kept.
    choices.setCategoryPrinter(u"c1"_qs, std::nullopt);   // back to the default printer
    choices.setCategoryPrinter(u"c2"_qs, u"Kitchen"_qs);
    // No receipt printer removes the key instead of storing an empty name.
    choices.setCustomerReceiptPrinter(std::nullopt);
    choices.save(*prefs);
    EXPECT_EQ(prefs->getString(u"category_printers"_qs),
              uR"({"gone":"Bar","uncategorized":"Bar","c2":"Kitchen"})"_qs);
    EXPECT_FALSE(prefs->containsKey(u"customer_receipt_printer"_qs));
}

namespace {

QStringList itemsOf(QComboBox* chooser)
{
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items << chooser->itemText(i);
    return items;
}

} // namespace

TEST(PrinterSettingsCard, OffersTheDefaultThenTheSystemPrintersPerCategory)
{
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(u"app.db"_qs));
    const QDateTime now = QDateTime::currentDateTime();
    // Three categories are inserted, and the list is ordered by id, so the choosers come as c1,
    // c2, c3 and then the receipt chooser.
    for (const char* id : {"c1", "c2", "c3"})
        await(db.insert(LocalCategoriesCompanion::insert(QString::fromLatin1(id), u"تصنيف "_qs + QLatin1String(id), now)));
    auto& t = db.localCategories();
    LiveList<LocalCategory> categories = db::watch(db, db::select(t).orderBy({t.id.asc()}));

    PrinterChoices stored;
    stored.setCategoryPrinter(u"c2"_qs, u"Retired"_qs); // no longer listed
    stored.setCustomerReceiptPrinter(u"Front"_qs);
    PrinterSettingsCard card(stored);
    // Before setPrinters the card shows no chooser at all.
    EXPECT_TRUE(card.findChildren<QComboBox*>().isEmpty()) << "only a ring while the printers load";
    card.setPrinters({{u"Kitchen"_qs, false}, {u"Front"_qs, true}});
    card.setCategories(categories);
    // Four choosers: the three categories plus the receipt.
    ASSERT_TRUE(waitUntil([&] { return card.findChildren<QComboBox*>().size() == 4; }));

    const QList<QComboBox*> choosers = card.findChildren<QComboBox*>();
    for (QComboBox* chooser : choosers)
        EXPECT_EQ(itemsOf(chooser), (QStringList{u"الطابعة الافتراضية"_qs, u"Kitchen"_qs, u"Front"_qs}));
    // c2's stored "Retired" is not in the list, so its chooser shows item 0.
    EXPECT_EQ(choosers[1]->currentIndex(), 0) << "a printer the system no longer lists shows as the default";
    EXPECT_EQ(choosers[3]->currentText(), u"Front");

    choosers[0]->setCurrentIndex(1);
    // setCurrentIndex does not emit QComboBox::activated, which fires only on a user choice, so
    // the test emits it by hand.
    Q_EMIT choosers[0]->activated(1);
    EXPECT_EQ(card.choices().categoryPrinter(u"c1"_qs), u"Kitchen"_qs);
    // Showing the default does not rewrite c2's stored printer.
    EXPECT_EQ(card.choices().categoryPrinter(u"c2"_qs), u"Retired"_qs) << "kept until another item is chosen";
    // Choosing item 0 in the receipt chooser clears that printer.
    Q_EMIT choosers[3]->activated(0);
    EXPECT_FALSE(card.choices().customerReceiptPrinter().has_value());
}

TEST(PrinterSettingsCard, WithoutCategoriesOnlyTheReceiptChooserShows)
{
    PrinterSettingsCard card(PrinterChoices{});
    card.setPrinters({});
    // A null list gives no category choosers; only the receipt chooser remains.
    card.setCategories(nullptr); // nobody signed in: no tenant, no list
    const QList<QComboBox*> choosers = card.findChildren<QComboBox*>();
    ASSERT_EQ(choosers.size(), 1);
    EXPECT_EQ(itemsOf(choosers[0]), QStringList{u"الطابعة الافتراضية"_qs});
    bool noteShown = false;
    for (QLabel* label : card.findChildren<QLabel*>())
        noteShown |= label->text() == u"لا توجد تصنيفات بعد. أضف تصنيفات من شاشة الأصناف.";
    EXPECT_TRUE(noteShown);
}
