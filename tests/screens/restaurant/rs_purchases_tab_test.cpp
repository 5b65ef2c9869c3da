/*
 * Drives the purchases tab and its invoice dialog as a user would, then checks what the dialog
 * shows and what the restaurant service stores. RsPurchasesTabTest adds three materials and opens
 * the tab; newInvoice opens an empty invoice dialog, fill sets a line's material, unit, quantity
 * and total, and storedPurchases reads the stored invoices back from the database. The tests cover
 * the running total and the cost hint of a line, which units a line offers, refusals of incomplete
 * lines, unreadable numbers and days out of range, posting, listing, showing and voiding an
 * invoice, and where the total, the lines and the refusal message sit at different window sizes.
 * Each case closes its dialog and waits until it is gone before the next one opens.
 */
#include "screens/restaurant/common/rs_unit_box.h"
#include "screens/restaurant/purchases/rs_purchase_dialog.h"
#include "screens/restaurant/purchases/rs_purchase_items_dialog.h"
#include "screens/restaurant/purchases/rs_purchase_line_row.h"
#include "screens/restaurant/purchases/rs_purchases_tab.h"
#include "screens/restaurant/rs_stock_tab_support.h"
#include "services/stock/rs_units.h"
#include "support/in_sight.h"
#include "support/screenshots.h"
#include "support/scrolling_panes.h"
#include "ui/confirm_dialog.h"
#include "ui/date_field.h"
#include "ui/form_row.h"
#include "ui/live_list_view.h"
#include "ui/number_field.h"
#include "ui/scroll_into_view.h"
#include "ui/snack_bar_host.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// Builds on the stock tab fixture: the materials are stored before the tab opens, so its dialogs
// list them.
class RsPurchasesTabTest : public RsStockTabFixture {
protected:
    void SetUp() override
    {
        RsStockTabFixture::SetUp();
        // Flour and sugar are measured in g, and milk in ml, which limits the units a milk line
        // offers.
        m_flour = addMaterial(u"دقيق"_qs, u"g"_qs);
        m_sugar = addMaterial(u"سكر"_qs, u"g"_qs);
        m_milk = addMaterial(u"حليب"_qs, u"ml"_qs);
        // Index 2 is the purchases tab.
        m_tab = openTab<RsPurchasesTab>(2);
        ASSERT_NE(m_tab, nullptr);
    }

    RsPurchaseDialog* newInvoice()
    {
        m_tab->newButton()->click();
        // The dialog is found after the click, so it is null if the button did not open one.
        return openDialog<RsPurchaseDialog>();
    }

    // Fills the line as a user would: the material, the unit, the quantity and the price.
    static void fill(RsPurchaseLineRow* line, const std::optional<QString>& materialId, const QString& unit,
                     const QString& quantity, const QString& total)
    {
        // With no material, the line's material box is left as it was, which lets a test leave the
        // material out.
        if (materialId) {
            QComboBox* box = line->materialBox();
            // The material box fills asynchronously, so the id is waited for before it is
            // selected. A fatal assertion here ends only this helper, and the calling test goes
            // on.
            ASSERT_TRUE(waitUntil([&] { return box->findData(*materialId) >= 0; }));
            box->setCurrentIndex(box->findData(*materialId));
            // activated is emitted by hand because setCurrentIndex does not emit it, and the line
            // reacts to user choices only.
            Q_EMIT box->activated(box->currentIndex());
        }
        // Units are found by their stored code in the item data, not by the shown label.
        const int index = line->unitBox()->findData(unit);
        ASSERT_GE(index, 0) << unit.toStdString();
        line->unitBox()->setCurrentIndex(index);
        Q_EMIT line->unitBox()->activated(index);
        line->quantityField()->setText(quantity);
        line->totalField()->setText(total);
    }

    // Gives the unit codes in the order the box shows them.
    static QStringList offeredUnits(const RsPurchaseLineRow* line)
    {
        QStringList units;
        for (int i = 0; i < line->unitBox()->count(); ++i)
            units << line->unitBox()->itemData(i).toString();
        return units;
    }

    std::vector<LocalRsPurchase> storedPurchases() { return await(db().get(db::select(db().localRsPurchases()))); }

    // The list's texts of the row, in column order (the buttons' column left out).
    QStringList listRow(int row)
    {
        QStringList cells;
        auto* model = m_tab->model();
        // Columns before kActionColumn hold the texts; that column holds only a widget of buttons.
        for (int c = 0; c < RsPurchasesTab::kActionColumn; ++c)
            cells << model->data(model->index(row, c), Qt::DisplayRole).toString();
        return cells;
    }

    QToolButton* rowButton(int row, const QString& tooltip)
    {
        // The buttons are found by tooltip; null is returned when the row has no cell widget or no
        // button with that tooltip.
        QWidget* cell = m_tab->listView()->cellWidget(row, RsPurchasesTab::kActionColumn);
        for (QToolButton* button : cell ? cell->findChildren<QToolButton*>() : QList<QToolButton*>())
            if (button->toolTip() == tooltip)
                return button;
        return nullptr;
    }

    QString m_flour, m_sugar, m_milk;
    RsPurchasesTab* m_tab = nullptr;
};

// A fresh invoice, its total as typed, a line's cost hint, its units as
// the material changes, and removing lines down to one.
TEST_F(RsPurchasesTabTest, DialogTotalsHintsUnitsAndLines)
{
    RsPurchaseDialog* dialog = newInvoice();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->lines().size(), 1);
    RsPurchaseLineRow* line = dialog->lines().first();
    // A new line has no material chosen, the package unit, a quantity of 1 and an empty total.
    EXPECT_EQ(line->materialBox()->currentIndex(), -1);
    EXPECT_EQ(line->unitBox()->currentText(), u"عبوة"_qs);
    EXPECT_EQ(line->unit(), u"package"_qs);
    EXPECT_EQ(line->quantityField()->text(), u"1"_qs);
    EXPECT_EQ(line->totalField()->text(), QString());
    // With no material chosen, every unit is offered.
    EXPECT_EQ(offeredUnits(line), (QStringList{u"package"_qs, u"g"_qs, u"kg"_qs, u"ml"_qs, u"L"_qs, u"piece"_qs,
                                               u"unit"_qs}));
    EXPECT_EQ(dialog->discountField()->text(), u"0"_qs);
    EXPECT_EQ(dialog->taxField()->text(), u"0"_qs);
    EXPECT_EQ(dialog->dateField()->date(), QDate::currentDate());
    EXPECT_EQ(dialog->totalLabel()->text(), u"الإجمالي: 0.00"_qs);
    // A single line cannot be removed, so the invoice always keeps at least one line.
    EXPECT_FALSE(line->removeButton()->isEnabled()) << "the only line stays";

    line->totalField()->setText(u"100"_qs);
    dialog->discountField()->setText(u"10"_qs);
    dialog->taxField()->setText(u"5"_qs);
    // Line total 100 less discount 10 plus tax 5 gives 95.00.
    EXPECT_EQ(dialog->totalLabel()->text(), u"الإجمالي: 95.00"_qs);
    dialog->taxField()->setText(u"5,5"_qs);
    // "5,5" is not read as a number, so the tax is 0: 100 - 10 = 90.00.
    EXPECT_EQ(dialog->totalLabel()->text(), u"الإجمالي: 90.00"_qs) << "an unreadable number counts as 0";

    // The hint: the price of one base unit before the discount.
    struct Hint {
        QString unit;
        QString quantity;
        QString total;
        QString hint; // empty: none shown
    };
    // Flour's package is 1000 g: 50 for 2 packages is 50 / 2000 = 0.0250 per g, and 30 for 1.5 kg
    // is 30 / 1500 = 0.0200 per g. A quantity of 0 or an empty total shows no hint.
    const Hint hints[] = {
        {u"package"_qs, u"2"_qs, u"50"_qs, ltr(u"0.0250/g"_qs)},
        {u"kg"_qs, u"1.5"_qs, u"30"_qs, ltr(u"0.0200/g"_qs)},
        {u"g"_qs, u"0"_qs, u"30"_qs, {}},
        {u"g"_qs, u"10"_qs, u""_qs, {}},
    };
    for (const Hint& h : hints) {
        SCOPED_TRACE((h.unit + u" "_qs + h.quantity).toStdString());
        fill(line, m_flour, h.unit, h.quantity, h.total);
        EXPECT_EQ(line->hintLabel()->isVisibleTo(line), !h.hint.isEmpty());
        if (!h.hint.isEmpty()) {
            EXPECT_EQ(line->hintLabel()->text(), h.hint);
        }
    }

    fill(line, m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
    // Choosing milk while the line is in kg limits the units to those that fit milk, and the line
    // falls back to package.
    fill(line, m_milk, u"package"_qs, u"1"_qs, u"10"_qs);
    EXPECT_EQ(offeredUnits(line), (QStringList{u"package"_qs, u"ml"_qs, u"L"_qs}));
    EXPECT_EQ(line->unit(), u"package"_qs) << "kg is not a unit of milk";

    dialog->addLineButton()->click();
    ASSERT_EQ(dialog->lines().size(), 2);
    // With two lines, both can be removed.
    EXPECT_TRUE(dialog->lines().at(0)->removeButton()->isEnabled());
    EXPECT_TRUE(dialog->lines().at(1)->removeButton()->isEnabled());
    dialog->lines().at(1)->totalField()->setText(u"7"_qs);
    // The first line's total still counts, and the discount and tax are still 10 and 5, so the
    // label shows 7.00; the check confirms the label follows the second line's edit.
    EXPECT_EQ(dialog->totalLabel()->text(), u"الإجمالي: 7.00"_qs);
    line->removeButton()->click();
    ASSERT_EQ(dialog->lines().size(), 1);
    // Removing the first line leaves the second as it was.
    EXPECT_EQ(dialog->lines().first()->totalField()->text(), u"7"_qs) << "the other line keeps what was typed";
    EXPECT_FALSE(dialog->lines().first()->removeButton()->isEnabled());
    dialog->cancelButton()->click();
    // Cancelling stores nothing.
    EXPECT_TRUE(storedPurchases().empty());
}

// Any line without a material, a quantity above 0 or a price above 0
// blocks the save, even with the other line complete.
TEST_F(RsPurchasesTabTest, IncompleteLineBlocksTheSave)
{
    struct Case {
        const char* name;
        std::optional<QString> material;
        QString quantity;
        QString total;
    };
    // Only whether material is set matters; its string is unused, and when set the second line
    // gets sugar.
    const Case cases[] = {
        {"no material", std::nullopt, u"1"_qs, u"10"_qs},
        {"quantity 0", u""_qs, u"0"_qs, u"10"_qs},
        {"empty price", u""_qs, u"1"_qs, u""_qs},
        {"unreadable quantity", u""_qs, u"abc"_qs, u"10"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RsPurchaseDialog* dialog = newInvoice();
        ASSERT_NE(dialog, nullptr);
        // The first line is always complete, so the refusal comes from the second line alone.
        fill(dialog->lines().first(), m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
        dialog->addLineButton()->click();
        fill(dialog->lines().last(), c.material ? std::optional(m_sugar) : std::nullopt, u"kg"_qs, c.quantity,
             c.total);
        dialog->saveButton()->click();
        EXPECT_TRUE(redSnack(u"أكمل بيانات كل البنود (مادة، كمية، إجمالي)"_qs));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->lines().last()->quantityField()->text(), c.quantity) << "everything typed stays";
        dialog->cancelButton()->click();
        // The dialog must be gone before the next case opens a new one.
        ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    }
    EXPECT_TRUE(storedPurchases().empty());
}

// An invoice of a package line and a kilogram line with a discount, posted
// by a double click, listed, its items shown, then voided.
TEST_F(RsPurchasesTabTest, InvoicePostedOnceListedAndVoided)
{
    const QString store = await(restaurant().defaultWarehouseId());
    await(restaurant().saveSupplier({std::nullopt, u"المورد الأول"_qs, {}, {}, {}, {}}));
    RsPurchaseDialog* dialog = newInvoice();
    ASSERT_NE(dialog, nullptr);
    QComboBox* supplier = dialog->supplierBox();
    // Two entries: the "none" entry first, then the stored supplier.
    ASSERT_TRUE(waitUntil([&] { return supplier->count() == 2; }));
    EXPECT_EQ(supplier->itemText(0), u"— بدون —"_qs);
    supplier->setCurrentIndex(1);
    Q_EMIT supplier->activated(1);
    // The spaces around the invoice number are trimmed when saved.
    dialog->invoiceField()->setText(u"  INV-7 "_qs);
    fill(dialog->lines().first(), m_flour, u"package"_qs, u"2"_qs, u"60"_qs);
    dialog->addLineButton()->click();
    fill(dialog->lines().last(), m_sugar, u"kg"_qs, u"1.5"_qs, u"40"_qs);
    dialog->discountField()->setText(u"10"_qs);
    dialog->taxField()->setText(u"5"_qs);
    const QDate day(2026, 2, 3);
    dialog->dateField()->setDate(day);
    // A double click and then a click try to post three times; only one invoice must be stored.
    QTest::mouseDClick(dialog->saveButton(), Qt::LeftButton);
    dialog->saveButton()->click();

    EXPECT_TRUE(snackShows(test, u"تم حفظ فاتورة الشراء وتحديث المخزون"_qs));
    EXPECT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    std::vector<LocalRsPurchase> purchases = storedPurchases();
    ASSERT_EQ(purchases.size(), 1u) << "a double click posts once";
    const LocalRsPurchase& purchase = purchases.front();
    EXPECT_EQ(purchase.invoiceNumber, u"INV-7"_qs);
    EXPECT_EQ(purchase.warehouseId, store) << "no warehouse chosen: the default one";
    EXPECT_EQ(purchase.purchaseDate, QDateTime(day, QTime(0, 0))) << "a picked day starts at midnight";
    // Subtotal 60 + 40 = 100; total 100 - 10 + 5 = 95.
    EXPECT_DOUBLE_EQ(purchase.subtotal, 100.0);
    EXPECT_DOUBLE_EQ(purchase.total, 95.0);
    auto items = await(restaurant().purchaseItems(purchase.id));
    ASSERT_EQ(items.size(), 2u);
    // Sorted by quantity from high to low, so the package line (2000) comes before the kg line
    // (1500).
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.quantity > b.quantity; });
    EXPECT_EQ(items[0].unit, u"package"_qs);
    // Quantities are stored in the base unit: 2 packages of 1000 g make 2000, and 1.5 kg makes
    // 1500.
    EXPECT_DOUBLE_EQ(items[0].quantity, 2000.0);
    EXPECT_EQ(items[1].unit, u"kg"_qs);
    EXPECT_DOUBLE_EQ(items[1].quantity, 1500.0);

    ASSERT_TRUE(waitUntil([&] { return m_tab->model()->rowCount() == 1; }));
    // The invoice number is wrapped in the Unicode first-strong isolate and pop directional
    // isolate characters, so its Latin text keeps its own direction inside the right-to-left row.
    EXPECT_EQ(listRow(0), (QStringList{u"2026-02-03"_qs, QChar(0x2068) + u"INV-7"_qs + QChar(0x2069),
                                       u"المورد الأول"_qs, ltr(u"95.00"_qs), u"مرحّلة"_qs}));

    QToolButton* eye = rowButton(0, u"عرض البنود"_qs);
    ASSERT_NE(eye, nullptr);
    eye->click();
    auto* items_dialog = openDialog<RsPurchaseItemsDialog>();
    ASSERT_NE(items_dialog, nullptr);
    ASSERT_EQ(items_dialog->entryCount(), 2);
    QStringList shown;
    for (int i = 0; i < 2; ++i)
        for (QLabel* label : items_dialog->entry(i)->findChildren<QLabel*>())
            shown << label->text();
    EXPECT_TRUE(shown.contains(ltr(u"2.0 package = "_qs + ltr(u"2 kg"_qs)))) << shown.join(u" | "_qs).toStdString();
    // The net unit cost takes the line's share of the discount: 60 of 100 bears 6 of the 10, and
    // (60 - 6) / 2000 = 0.0270; the tax is not added.
    EXPECT_TRUE(shown.contains(u"60.00\n(0.0270/وحدة)"_qs)) << "the item's price and its net unit cost";
    items_dialog->reject();

    QToolButton* undo = rowButton(0, u"إلغاء (حركة عكسية)"_qs);
    ASSERT_NE(undo, nullptr);
    // The undo button is polled until enabled, since it is held while the items dialog is open.
    ASSERT_TRUE(waitUntil([&] { return undo->isEnabled(); })) << "free once the items dialog is closed";
    undo->click();
    auto* question = openDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);
    question->confirmButton()->click();
    // Column 4 is the status; it changes once the void has gone through.
    ASSERT_TRUE(waitUntil([&] { return listRow(0).value(4) == u"ملغاة"_qs; }));
    EXPECT_EQ(storedPurchases().front().status, u"voided"_qs);
    // The void leaves the items button in place and removes the undo.
    EXPECT_EQ(rowButton(0, u"إلغاء (حركة عكسية)"_qs), nullptr) << "a voided invoice has no undo";
    EXPECT_NE(rowButton(0, u"عرض البنود"_qs), nullptr);
}

// A day typed whole is read as typed, in the forms people type it: from
// 2020-01-01 to tomorrow it books the invoice at its start; outside, or
// unreadable, it stays as typed, is marked under the field and refused,
// and nothing is posted.
TEST_F(RsPurchasesTabTest, TypedDayIsReadAsTypedOrRefused)
{
    // The clock is fixed, so tomorrow, the last day allowed, is a known day, and a refused field
    // can be checked against today.
    test.clock->set(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    const QString outside = u"تاريخ الفاتورة خارج المدى المسموح: من "_qs + ltr(u"2020-01-01"_qs) + u" إلى "_qs +
                            ltr(u"2026-12-16"_qs);
    struct Case {
        QString typed;
        QDate day; // none: refused
        QString refusal;
    };
    const Case cases[] = {
        {u"2026-03-10"_qs, QDate(2026, 3, 10), {}},
        {u"2026/03/11"_qs, QDate(2026, 3, 11), {}}, // a day of its own each: the invoice found is this case's
        {u"12.03.2026"_qs, QDate(2026, 3, 12), {}},
        {u"٢٠٢٠-٠١-٠١"_qs, QDate(2020, 1, 1), {}},
        {u"2026-12-16"_qs, QDate(2026, 12, 16), {}},
        {u"2019-12-15"_qs, {}, outside},
        {u"2026-12-17"_qs, {}, outside},
        {u"2030-12-15"_qs, {}, outside},
        {u"2026-02-30"_qs, {}, u"لا يوجد هذا اليوم في التقويم"_qs},
    };
    // Counts the invoices stored so far, since each accepted case adds one.
    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QPointer<RsPurchaseDialog> dialog = newInvoice();
        ASSERT_NE(dialog, nullptr);
        fill(dialog->lines().first(), m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
        auto* field = dialog->dateField();
        // Typed keys reach the field only once the dialog's window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // A click inside the field gives it focus before typing.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 3, field->height() / 2));
        for (QChar character : c.typed) // Arabic-Indic digits too
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
        // Tab leaves the field, and leaving is when the typed day is read and any refusal is shown
        // under it.
        QTest::keyClick(field, Qt::Key_Tab);
        auto* row = qobject_cast<FormRow*>(field->parentWidget());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->errorText(), c.refusal);
        dialog->saveButton()->click();
        if (c.day.isValid()) {
            EXPECT_TRUE(snackShows(test, u"تم حفظ فاتورة الشراء وتحديث المخزون"_qs));
            ASSERT_TRUE(waitUntil([&] { return storedPurchases().size() == posted + 1; }));
            ++posted;
            const std::vector<LocalRsPurchase> purchases = storedPurchases();
            // Earlier cases' invoices are still stored, so any stored one with this case's day is
            // enough.
            EXPECT_TRUE(std::any_of(purchases.begin(), purchases.end(), [&](const LocalRsPurchase& p) {
                return p.purchaseDate == QDateTime(c.day, QTime(0, 0));
            })) << "booked at the start of the day typed";
            ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
            continue;
        }
        // A refused day leaves both the text and the field's date as they were: the date stays on
        // the clock's day.
        EXPECT_EQ(field->text(), c.typed) << "kept as typed";
        EXPECT_EQ(field->date(), QDate(2026, 12, 15)) << "never another day";
        EXPECT_TRUE(redSnack(c.refusal));
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(storedPurchases().size(), posted);
        dialog->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    }
}

// A number the service refuses is marked under its field as it is typed,
// makes no total, and is refused in words when saving.
TEST_F(RsPurchasesTabTest, AbsurdNumbersMakeNoTotalAndAreRefused)
{
    struct Case {
        const char* name;
        NumberField* (*field)(RsPurchaseDialog*);
        QString typed;
        QString refusal;
    };
    // 1e308 is a finite double, yet the service refuses it; a negative discount is refused too.
    // Each case names the field to type in and the service's words for it.
    const Case cases[] = {
        {"tax", [](RsPurchaseDialog* d) { return d->taxField(); }, u"1e308"_qs, u"قيمة الضريبة غير صالحة"_qs},
        {"line total", [](RsPurchaseDialog* d) { return d->lines().first()->totalField(); }, u"1e308"_qs,
         u"مبلغ البند غير صالح"_qs},
        {"negative discount", [](RsPurchaseDialog* d) { return d->discountField(); }, u"-5"_qs,
         u"قيمة الخصم غير صالحة"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<RsPurchaseDialog> dialog = newInvoice();
        ASSERT_NE(dialog, nullptr);
        fill(dialog->lines().first(), m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
        NumberField* field = c.field(dialog);
        field->selectAll();
        // Typed key by key, so the field reacts as it would to a user.
        QTest::keyClicks(field, c.typed);
        auto* row = qobject_cast<FormRow*>(field->parentWidget());
        ASSERT_NE(row, nullptr);
        // The mark appears while typing, before any save.
        EXPECT_EQ(row->errorText(), u"رقم غير صالح"_qs);
        // Any refused number makes the total a dash rather than a figure.
        EXPECT_EQ(dialog->totalLabel()->text(), u"الإجمالي: —"_qs);
        if (field == dialog->lines().first()->totalField()) {
            EXPECT_TRUE(dialog->lines().first()->hintLabel()->isHidden()) << "no cost of a unit either";
        }
        dialog->saveButton()->click();
        EXPECT_TRUE(redSnack(c.refusal));
        EXPECT_TRUE(storedPurchases().empty());
        ASSERT_TRUE(dialog && dialog->isVisible());
        dialog->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    }
}

// A refusal of the service shows its text and keeps the dialog as typed.
TEST_F(RsPurchasesTabTest, RefusedInvoiceKeepsTheDialog)
{
    RsPurchaseDialog* dialog = newInvoice();
    ASSERT_NE(dialog, nullptr);
    fill(dialog->lines().first(), m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
    // A discount of 20 is more than the line total of 10; the service refuses it, but the dialog
    // still allows another save.
    dialog->discountField()->setText(u"20"_qs);
    dialog->saveButton()->click();
    EXPECT_TRUE(redSnack(u"قيمة الخصم غير صالحة"_qs));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->saveButton()->isEnabled()) << "the user can correct and save again";
    dialog->discountField()->setText(u"2"_qs);
    dialog->saveButton()->click();
    EXPECT_TRUE(snackShows(test, u"تم حفظ فاتورة الشراء وتحديث المخزون"_qs));
    ASSERT_EQ(storedPurchases().size(), 1u);
    // With discount 2 and no tax, 10 - 2 = 8.
    EXPECT_DOUBLE_EQ(storedPurchases().front().total, 8.0);
}

// Enter in a field of the invoice adds no empty line: it presses "حفظ وترحيل",
// and the refusal of the incomplete line shows on the dialog itself.
TEST_F(RsPurchasesTabTest, EnterInAFieldSavesAndTheRefusalShowsOnTheDialog)
{
    RsPurchaseDialog* dialog = newInvoice();
    ASSERT_NE(dialog, nullptr);
    const QString incomplete = u"أكمل بيانات كل البنود (مادة، كمية، إجمالي)"_qs;
    // True only when the incomplete-line message is shown by a snack bar inside the dialog's own
    // rectangle.
    auto refusalOnDialog = [&] {
        for (auto* bar : dialog->findChildren<SnackBarHost*>())
            if (bar->isVisible() && bar->currentText() == incomplete && dialog->rect().contains(bar->geometry()))
                return true;
        return false;
    };
    for (QLineEdit* field : {dialog->invoiceField(), static_cast<QLineEdit*>(dialog->discountField())}) {
        SCOPED_TRACE(field == dialog->invoiceField() ? "invoice number" : "discount");
        field->setFocus();
        // Return presses the save button rather than adding a line, so the lines stay at one and
        // the incomplete line is refused.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(dialog->lines().size(), 1);
        EXPECT_TRUE(waitUntil(refusalOnDialog));
        // The window's own snack bar stays hidden, since it would be drawn behind the dialog.
        EXPECT_FALSE(snackBar().isVisibleTo(snackBar().parentWidget())) << "nothing is drawn under the dialog";
    }
}

} // namespace

// The invoice's total stays in view beside the save button on a small
// screen and on a wide one, however many lines there are and with a field's
// refusal shown under it.
TEST_F(RsPurchasesTabTest, TheTotalStaysInViewBesideTheSaveButton)
{
    QWidget& window = test.app->window();
    window.show();
    for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QPointer<RsPurchaseDialog> dialog = newInvoice();
        ASSERT_NE(dialog, nullptr);
        fill(dialog->lines().first(), m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
        // Three more lines and a refused discount make the dialog as tall as it gets.
        for (int i = 0; i < 3; ++i)
            dialog->addLineButton()->click();
        dialog->discountField()->selectAll();
        QTest::keyClicks(dialog->discountField(), u"-5"_qs);
        ASSERT_EQ(qobject_cast<FormRow*>(dialog->discountField()->parentWidget())->errorText(), u"رقم غير صالح"_qs);
        renderAt(window, size, u"restaurant-purchase-dialog-refusal"_qs);
        // Polled, since the layout settles after the render.
        EXPECT_TRUE(waitUntil([&] { return shownWhole(dialog->totalLabel()) && shownWhole(dialog->saveButton()); }))
            << "the total at " << inWindow(dialog->totalLabel()).y() << " in a window " << dialog->height() << " tall";
        // Scrolled to the first line, the discount and the tax stay with the total.
        dialog->bodyScroll()->verticalScrollBar()->setValue(0);
        EXPECT_TRUE(waitUntil([&] { return shownWhole(dialog->discountField()) && shownWhole(dialog->taxField()); }));
        dialog->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    }
}

// A purchase of three lines, from a laptop's screen to a phone's: the
// dialog's content is the one pane that scrolls around a line; at 800×600
// the three show whole at once, each with its price and the cost of a unit
// worked out from it; the first field and the save are in view or come into
// view as Tab reaches them.
TEST_F(RsPurchasesTabTest, ThreeLinesShowAtOnceInTheDialogsOnePane)
{
    QWidget& window = test.app->window();
    window.show();
    const QSize sizes[] = {{800, 600}, {420, 800}, {1280, 800}};
    for (QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window.resize(size);
        QPointer<RsPurchaseDialog> dialog = newInvoice();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        const QString materials[] = {m_flour, m_sugar, m_milk};
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                dialog->addLineButton()->click();
            // Line i gets i + 1 packages for 10 × (i + 1), so every line has a price and a unit
            // cost hint.
            fill(dialog->lines().last(), materials[i], RsUnits::package, QString::number(i + 1),
                 QString::number(10 * (i + 1)));
        }
        renderAt(window, size, QStringLiteral("restaurant-purchase-three-lines-%1").arg(size.height()));
        for (const RsPurchaseLineRow* line : dialog->lines())
            EXPECT_LE(scrollingPanes(line).size(), 1) << "panes scrolling around a line";
        if (size == QSize(800, 600)) {
            // The third brought into view, then the first: both stay.
            scrollIntoView(dialog->lines().at(2));
            scrollIntoView(dialog->lines().at(0));
            for (const RsPurchaseLineRow* line : dialog->lines()) {
                EXPECT_TRUE(shownWhole(line)) << "line " << dialog->lines().indexOf(line) + 1;
                EXPECT_TRUE(shownWhole(line->totalField()) && shownWhole(line->hintLabel()))
                    << "line " << dialog->lines().indexOf(line) + 1 << "'s price and cost of a unit";
            }
        }
        // Each part must be in view or come into view when Tab reaches it.
        for (QWidget* part : {static_cast<QWidget*>(dialog->supplierBox()), static_cast<QWidget*>(dialog->saveButton())})
            EXPECT_TRUE(reachable(part)) << part->metaObject()->className();
        dialog->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    }
}

// An incomplete line far from where the content is scrolled to comes into
// view with the refusal, its missing field taking the keys; the message
// covers neither the line nor the buttons. Pictured at the sizes a till
// has.
TEST_F(RsPurchasesTabTest, TheRefusedLineComesIntoViewClearOfTheMessage)
{
    QWidget& window = test.app->window();
    window.show();
    for (const QSize size : {QSize(420, 800), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QPointer<RsPurchaseDialog> dialog = newInvoice();
        ASSERT_NE(dialog, nullptr);
        // The first line has everything except the material, so it is the one refused.
        fill(dialog->lines().first(), std::nullopt, u"kg"_qs, u"2"_qs, u"90500"_qs);
        for (int i = 0; i < 5; ++i) {
            dialog->addLineButton()->click();
            fill(dialog->lines().last(), m_flour, u"kg"_qs, u"1"_qs, u"10"_qs);
        }
        RsPurchaseLineRow* line = dialog->lines().first();
        QScrollBar* scroll = dialog->bodyScroll()->verticalScrollBar();
        // Scrolled to the last line, as after typing it, once the lines are laid out.
        ASSERT_TRUE(waitUntil([&] {
            scroll->setValue(scroll->maximum());
            return !shownWhole(line);
        }));
        dialog->saveButton()->click();
        ASSERT_TRUE(redSnack(u"أكمل بيانات كل البنود (مادة، كمية، إجمالي)"_qs));
        // It goes to the dialog once the turn that raised it is over.
        SnackBarHost* bar = nullptr;
        // The message moves to the dialog only after the event that raised it has been handled, so
        // it is polled for as a direct child of the dialog.
        ASSERT_TRUE(waitUntil([&] {
            bar = dialog->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly);
            return bar && bar->isVisible();
        }));
        // Maps a widget's rectangle into the dialog's coordinates, where the snack bar's geometry
        // is.
        const auto place = [&](QWidget* widget) { return QRect(widget->mapTo(dialog, QPoint()), widget->size()); };
        EXPECT_TRUE(waitUntil([&] { return shownWhole(line) && !bar->geometry().intersects(place(line)); }))
            << "the line at " << place(line).y() << ", the message from " << bar->geometry().y() << " to "
            << bar->geometry().bottom();
        for (QPushButton* button : {dialog->cancelButton(), dialog->saveButton()})
            EXPECT_FALSE(bar->geometry().intersects(place(button))) << button->text().toStdString();
        // Focus goes to the missing field, here the material box.
        EXPECT_EQ(dialog->focusWidget(), line->materialBox()) << "the material is what is missing";
        QImage picture = renderAt(window, size, u"restaurant-purchase-refusal"_qs);
        // The dialog's grab is painted over the window's picture and saved only when the
        // screenshot directory is set.
        QPainter(&picture).drawImage(0, 0, dialog->grab().toImage());
        if (const QString dir = qEnvironmentVariable("NORVELLE_SCREENSHOT_DIR"); !dir.isEmpty())
            picture.save(QDir(dir).filePath(u"restaurant-purchase-refusal-%1.png"_qs.arg(size.width())));
        dialog->cancelButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !openDialog<RsPurchaseDialog>(50); }));
    }
}
