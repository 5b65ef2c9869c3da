/*
 * Drives the restaurant master tab through its widgets: the materials, suppliers, warehouses and
 * settings sections chosen by index, their add and edit dialogs, row buttons and confirmations.
 * SetUp signs in as admin and opens the tab, and tests use the materials section without choosing
 * it first. Data is seeded through the restaurant service or straight into the database. Since
 * saves and list reads complete asynchronously, tests poll with waitUntil until the live models or
 * stored rows reflect each action. Stored rows are then read back to check what the widgets
 * actually wrote.
 */
#include "screens/restaurant/master/rs_material_dialog.h"
#include "screens/restaurant/master/rs_materials_section.h"
#include "screens/restaurant/master/rs_settings_section.h"
#include "screens/restaurant/master/rs_supplier_dialog.h"
#include "screens/restaurant/master/rs_suppliers_section.h"
#include "screens/restaurant/master/rs_warehouses_section.h"
#include "screens/restaurant/restaurant_fixture.h"
#include "screens/row_action_texts.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/busy_indicator.h"
#include "ui/choice_row.h"
#include "ui/confirm_dialog.h"
#include "ui/form_row.h"
#include "ui/input_dialog.h"
#include "ui/live_list_view.h"
#include "ui/number_field.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

class RsMasterTabTest : public RestaurantFixture {
protected:
    // Sign-in precedes opening the tab. An ASSERT failing in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        signIn(test, u"admin"_qs);
        m_tab = openMasterTab();
        ASSERT_NE(m_tab, nullptr);
    }

    // Clicks the section choice's button at index and returns the section then shown, or null if
    // it is not of the requested type.
    template <typename Section>
    Section* showSection(int index)
    {
        m_tab->sectionChoice()->button(index)->click();
        return qobject_cast<Section*>(m_tab->section());
    }

    // Null unless the materials section is the one shown.
    RsMaterialsSection* materials() { return qobject_cast<RsMaterialsSection*>(m_tab->section()); }

    // The material dialog opened by the section's button.
    RsMaterialDialog* newMaterialDialog()
    {
        // Opens through the add button, as a user would, then finds the dialog by type.
        materials()->addButton()->click();
        return openDialog<RsMaterialDialog>();
    }

    // Reads every stored material, switched-off ones included.
    std::vector<LocalRsMaterial> storedMaterials()
    {
        return await(db().get(db::select(db().localRsMaterials())));
    }

    std::vector<LocalRsSupplier> storedSuppliers() { return await(db().get(db::select(db().localRsSuppliers()))); }

    // Answers the confirmation that a switch-off asks for.
    static void answer(bool confirm)
    {
        // Finds the open confirmation and presses confirm or cancel. If none is open, the
        // assertion ends only this helper, not the calling test.
        auto* question = openDialog<ConfirmDialog>();
        ASSERT_NE(question, nullptr);
        (confirm ? question->confirmButton() : question->cancelButton())->click();
    }

    RsMasterTab* m_tab = nullptr;
};

// A text kept left to right inside the page, as quantities with their unit are.
QString ltr(const QString& text)
{
    // Wraps the text in the Unicode left-to-right isolate and its closing pop mark, so expected
    // strings match the formatted cells.
    return QChar(0x2066) + text + QChar(0x2069);
}

// Collects each row's error text in the order given, with an empty string where a row shows none.
QStringList visibleErrors(const std::initializer_list<FormRow*>& rows)
{
    QStringList errors;
    for (FormRow* row : rows)
        errors << row->errorText();
    return errors;
}

} // namespace

// A new material starts in grams with a package of 1000; the labels that
// name the base unit follow the unit chosen.
TEST_F(RsMasterTabTest, NewMaterialDialogStartsInGrams)
{
    // One saved supplier, awaited in the provider's list, gives the supplier box two entries: the
    // none entry first, then that supplier.
    await(restaurant().saveSupplier({std::nullopt, u"مورد الخضار"_qs, {}, {}, {}, {}}));
    ASSERT_TRUE(waitUntil([&] { return rowsOf(providers().rsSuppliers.read()).size() == 1; }));
    RsMaterialDialog* dialog = newMaterialDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), u"مادة جديدة");
    EXPECT_EQ(dialog->baseUnitBox()->currentText(), u"جرام (g)");
    // Defaults are a package of 1000 base units, no price, and levels at 0.
    EXPECT_EQ(dialog->packageQuantityField()->text(), u"1000.0");
    EXPECT_EQ(dialog->packagePriceField()->text(), u"");
    EXPECT_EQ(dialog->minimumStockField()->text(), u"0.0");
    EXPECT_EQ(dialog->reorderLevelField()->text(), u"0.0");
    EXPECT_EQ(dialog->supplierBox()->currentText(), u"— بدون —");
    EXPECT_EQ(dialog->supplierBox()->count(), 2);
    const auto labels = [&] {
        return QStringList{dialog->packageQuantityRow()->label()->text(), dialog->minimumStockRow()->label()->text(),
                           dialog->reorderLevelRow()->label()->text()};
    };
    EXPECT_EQ(labels(), (QStringList{u"كمية العبوة (g) *"_qs, u"الحد الأدنى (g)"_qs, u"حد إعادة الطلب (g)"_qs}));
    // The down key moves to millilitres, and all three labels take that unit's code.
    QTest::keyClick(dialog->baseUnitBox(), Qt::Key_Down);
    EXPECT_EQ(dialog->baseUnitBox()->currentText(), u"مليلتر (ml)");
    EXPECT_EQ(labels(), (QStringList{u"كمية العبوة (ml) *"_qs, u"الحد الأدنى (ml)"_qs, u"حد إعادة الطلب (ml)"_qs}));
    dialog->reject();
}

// "حفظ" keeps the dialog open while the name is blank or the package
// quantity is not a number above 0, and saves nothing; numbers read
// strictly, and the optional ones that do not read count as none or 0.
TEST_F(RsMasterTabTest, MaterialFormRefusesBadInput)
{
    RsMaterialDialog* dialog = newMaterialDialog();
    ASSERT_NE(dialog, nullptr);
    // A name of blanks counts as empty. The package quantity, still at its default, shows no
    // error.
    dialog->nameField()->setText(u"   "_qs);
    dialog->saveButton()->click();
    EXPECT_EQ(visibleErrors({dialog->nameRow(), dialog->packageQuantityRow()}), (QStringList{u"مطلوب"_qs, {}}));

    dialog->nameField()->setText(u" دقيق "_qs);
    // Zero, a negative, a comma decimal, words, empty, nan, infinity, an overflowing exponent and
    // trailing letters are each refused, and the dialog stays open.
    for (const char* quantity : {"0", "-5", "1,5", "كيلو", "", "nan", "inf", "1e400", "12abc"}) {
        SCOPED_TRACE(quantity);
        dialog->packageQuantityField()->setText(QString::fromUtf8(quantity));
        dialog->saveButton()->click();
        EXPECT_EQ(visibleErrors({dialog->nameRow(), dialog->packageQuantityRow()}),
                  (QStringList{{}, u"رقم غير صالح"_qs}));
        EXPECT_TRUE(dialog->isVisible());
    }
    // A short wait lets any save that had started land before checking that nothing was stored.
    QTest::qWait(20);
    EXPECT_TRUE(storedMaterials().empty());

    // Stock levels below 0, or beyond any stock, are refused too.
    dialog->packageQuantityField()->setText(u" 250 "_qs);
    // The package quantity is set to " 250 " first, so only the level rows can fail here;
    // surrounding spaces are accepted.
    for (FormRow* row : {dialog->minimumStockRow(), dialog->reorderLevelRow()}) {
        auto* field = qobject_cast<QLineEdit*>(row->field());
        for (const char* level : {"-5", "1e300"}) {
            SCOPED_TRACE(level);
            field->setText(QString::fromUtf8(level));
            // The QPointer becomes null if the dialog is destroyed, so a save that closed it is
            // caught without touching a dead pointer.
            const QPointer<RsMaterialDialog> open = dialog;
            dialog->saveButton()->click();
            ASSERT_TRUE(open && dialog->isVisible());
            EXPECT_EQ(row->errorText(), u"رقم غير صالح"_qs);
        }
        // Each level is reset to 0 so that the next row is tested alone.
        field->setText(u"0"_qs);
    }
    QTest::qWait(20);
    EXPECT_TRUE(storedMaterials().empty());

    // Optional fields that do not read are saved as none or 0 instead of blocking the save. The
    // comma price becomes none and the worded minimum 0. Arabic-Indic digits with the Arabic
    // decimal mark read as 2.5. A blank SKU becomes none, and the category is trimmed.
    dialog->packagePriceField()->setText(u"1,5"_qs);
    dialog->minimumStockField()->setText(u"كثير"_qs);
    dialog->reorderLevelField()->setText(u"٢٫٥"_qs);
    dialog->skuField()->setText(u"  "_qs);
    dialog->categoryField()->setText(u" حبوب "_qs);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return storedMaterials().size() == 1; }));
    const LocalRsMaterial saved = storedMaterials().front();
    EXPECT_EQ(saved.name, u"دقيق");
    EXPECT_EQ(saved.packageQuantity, 250.0);
    EXPECT_EQ(saved.packagePrice, std::nullopt);
    EXPECT_EQ(saved.minimumStock, 0.0);
    EXPECT_EQ(saved.reorderLevel, 2.5);
    EXPECT_EQ(saved.sku, std::nullopt);
    EXPECT_EQ(saved.category, u"حبوب"_qs);
    // The row is stamped with the fixture's tenant.
    EXPECT_EQ(saved.beneficiaryId, kTenant);
}

// A new material is bought in the bigger unit of its family.
TEST_F(RsMasterTabTest, NewMaterialIsBoughtInItsFamilysUnit)
{
    // Base unit rows 0 to 2 are g, ml and piece. The purchase unit is the larger unit of the
    // family, or piece itself.
    const struct {
        int baseUnitRow;
        const char* name;
        const char* baseUnit;
        const char* purchaseUnit;
    } cases[] = {{0, "سكر", "g", "kg"}, {1, "زيت", "ml", "L"}, {2, "بيض", "piece", "piece"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseUnit);
        RsMaterialDialog* dialog = newMaterialDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->nameField()->setText(QString::fromUtf8(c.name));
        dialog->baseUnitBox()->setCurrentIndex(c.baseUnitRow);
        dialog->saveButton()->click();
        // Each save is found by name before the next dialog opens.
        ASSERT_TRUE(waitUntil([&] {
            for (const LocalRsMaterial& m : storedMaterials())
                if (m.name == QString::fromUtf8(c.name))
                    return true;
            return false;
        }));
    }
    for (const LocalRsMaterial& m : storedMaterials()) {
        for (const auto& c : cases) {
            if (m.name == QString::fromUtf8(c.name)) {
                EXPECT_EQ(m.baseUnit, QString::fromLatin1(c.baseUnit));
                EXPECT_EQ(m.purchaseUnit, QString::fromLatin1(c.purchaseUnit));
            }
        }
    }
}

// A material added, listed, edited (its purchase unit and average cost kept)
// and switched off once confirmed, all through the widgets.
TEST_F(RsMasterTabTest, MaterialAddedEditedDeactivated)
{
    RsMaterialDialog* dialog = newMaterialDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(u"دقيق"_qs);
    // Stored in grams, 25000 and 5000 read back as 25 kg and 5 kg. A price alone leaves the unit
    // cost unknown.
    dialog->packageQuantityField()->setText(u"25000"_qs);
    dialog->packagePriceField()->setText(u"1250.5"_qs);
    dialog->minimumStockField()->setText(u"5000"_qs);
    dialog->saveButton()->click();
    LiveTableModel<LocalRsMaterial>* model = materials()->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    EXPECT_EQ(columnTexts(*model, 0), QStringList{u"دقيق"_qs});
    EXPECT_EQ(columnTexts(*model, 1), QStringList{u"g"_qs});
    EXPECT_EQ(columnTexts(*model, 2), QStringList{ltr(u"25 kg"_qs)});
    EXPECT_EQ(columnTexts(*model, 3), QStringList{ltr(u"1,250.50"_qs)});
    EXPECT_EQ(columnTexts(*model, 4), QStringList{u"غير معروفة"_qs});
    EXPECT_EQ(columnTexts(*model, 5), QStringList{ltr(u"5 kg"_qs)});

    // A purchase set its average cost meanwhile; an edit keeps it.
    const QString id = model->rowAt(0).id;
    // The average cost and purchase unit are written straight to the row, so the edit below can be
    // checked to keep them.
    await(db().run([&](db::Session& s) {
        LocalRsMaterialsCompanion cost;
        cost.averageCost = 0.05;
        cost.purchaseUnit = u"g"_qs;
        s.update(db().localRsMaterials().id.equals(id), cost);
    }));
    ASSERT_TRUE(waitUntil([&] { return model->index(0, 4).data().toString() == ltr(u"0.0500"_qs); }));
    rowButton(materials()->listView(), 0, RsMaterialsSection::kActionColumn, kEdit)->click();
    dialog = openDialog<RsMaterialDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), u"تعديل مادة");
    EXPECT_EQ(dialog->packageQuantityField()->text(), u"25000.0");
    EXPECT_EQ(dialog->packagePriceField()->text(), u"1250.5");
    dialog->nameField()->setText(u"دقيق أبيض"_qs);
    // Index 2 is piece, and the cleared price saves as none.
    dialog->baseUnitBox()->setCurrentIndex(2);
    dialog->packagePriceField()->clear();
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return columnTexts(*model, 0) == QStringList{u"دقيق أبيض"_qs}; }));
    LocalRsMaterial edited = storedMaterials().front();
    EXPECT_EQ(edited.baseUnit, u"piece");
    EXPECT_EQ(edited.purchaseUnit, u"g") << "kept as stored";
    EXPECT_EQ(edited.averageCost, 0.05);
    EXPECT_EQ(edited.packagePrice, std::nullopt);

    // The bin asks first; "إلغاء" leaves the material as it is.
    rowButton(materials()->listView(), 0, RsMaterialsSection::kActionColumn, kDelete)->click();
    // Cancel leaves the row active. Confirm then switches it off, which drops it from the list and
    // leaves the empty message.
    answer(false);
    // A short wait gives any switch-off that had started time to land before checking the row is
    // still active.
    QTest::qWait(50);
    EXPECT_TRUE(storedMaterials().front().active);
    rowButton(materials()->listView(), 0, RsMaterialsSection::kActionColumn, kDelete)->click();
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 0; }));
    EXPECT_FALSE(storedMaterials().front().active);
    EXPECT_EQ(materials()->listView()->stateView()->message(), u"لا توجد بيانات");
}

// A name of 300 letters gives way: the costs and the row's buttons stay in
// view at every width from 800, and the name reads whole in its tooltip.
TEST_F(RsMasterTabTest, LongNameLeavesCostsAndButtonsInView)
{
    const QString longName = u"طماطم مجففة "_qs.repeated(25).trimmed();
    RsMaterialInput input;
    input.name = longName;
    input.packagePrice = 1250;
    await(restaurant().saveMaterial(input, std::nullopt));
    LiveListView* list = materials()->listView();
    ASSERT_TRUE(waitUntil([&] { return materials()->model()->rowCount() == 1; }));
    QTableView* table = list->table();
    QWidget& window = test.app->window();
    window.show();
    for (const int width : {800, 1280}) {
        SCOPED_TRACE(width);
        window.resize(width, 600);
        // Every cell of the row, and the row's buttons, in view.
        const auto allInView = [&] {
            // Columns up to the action column, plus the action buttons' widget, must lie inside
            // the viewport.
            for (int column = 0; column <= RsMaterialsSection::kActionColumn; ++column)
                if (!cellInView(table, table->model()->index(0, column)))
                    return false;
            QWidget* buttons = list->cellWidget(0, RsMaterialsSection::kActionColumn);
            return buttons && table->viewport()->rect().contains(buttons->geometry());
        };
        EXPECT_TRUE(waitUntil(allInView));
        EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << "nothing to scroll sideways for";
        EXPECT_EQ(cellTip(table, table->model()->index(0, 0)), longName);
    }
}

// The unit cost is amber only when the material has no cost at all; a
// cost keeps its minus in front inside the right-to-left row.
TEST_F(RsMasterTabTest, UnitCostWarnsWhenNothingCostsTheMaterial)
{
    // No price and no cost shows unknown in amber. A price alone shows unknown without amber. A
    // cost rounds to four places, so 0.123456 gives 0.1235, and a negative cost keeps its minus.
    const struct {
        const char* name;
        std::optional<double> packagePrice;
        std::optional<double> averageCost;
        QString text;
        bool amber;
    } cases[] = {
        {"أ", std::nullopt, std::nullopt, u"غير معروفة"_qs, true},
        {"ب", 10.0, std::nullopt, u"غير معروفة"_qs, false},
        {"ج", std::nullopt, 0.123456, ltr(u"0.1235"_qs), false},
        {"د", std::nullopt, -0.5, ltr(u"-0.5000"_qs), false},
    };
    for (const auto& c : cases) {
        RsMaterialInput input;
        input.name = QString::fromUtf8(c.name);
        input.packagePrice = c.packagePrice;
        const QString id = await(restaurant().saveMaterial(input, std::nullopt));
        // The average cost is written straight to the stored row after the save.
        if (c.averageCost) {
            await(db().run([&](db::Session& s) {
                LocalRsMaterialsCompanion cost;
                cost.averageCost = *c.averageCost;
                s.update(db().localRsMaterials().id.equals(id), cost);
            }));
        }
    }
    LiveTableModel<LocalRsMaterial>* model = materials()->model();
    // Also waiting on row 3's text makes sure the last update reached the model. Rows are then
    // expected in save order.
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 4 && model->index(3, 4).data() == cases[3].text; }));
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model->index(row, 4).data().toString(), cases[row].text);
        EXPECT_EQ(model->index(row, 4).data(Qt::ForegroundRole).value<QColor>() == QColor::fromRgba(AppColors::warning),
                  cases[row].amber);
    }
}

// A supplier added with empty fields (kept empty, not absent), edited and
// switched off once confirmed; a material whose default supplier is gone
// opens without one and keeps it when saved untouched.
TEST_F(RsMasterTabTest, SupplierAddedEditedDeactivated)
{
    // Section 1 is the suppliers list.
    auto* section = showSection<RsSuppliersSection>(1);
    ASSERT_NE(section, nullptr);
    section->addButton()->click();
    auto* dialog = openDialog<RsSupplierDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), u"مورد جديد");
    // Saving with no name shows the required error.
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->nameRow()->errorText(), u"مطلوب");
    dialog->nameField()->setText(u" مزارع النيل "_qs);
    dialog->phoneField()->setText(u"0912345678"_qs);
    dialog->saveButton()->click();
    auto* model = section->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    EXPECT_EQ(model->rowAt(0).name, u"مزارع النيل");
    // An email never typed is stored as an empty string rather than absent, and column 2 shows it
    // blank.
    EXPECT_EQ(model->rowAt(0).email, u""_qs);
    EXPECT_EQ(columnTexts(*model, 2), QStringList{QString()});

    rowButton(section->listView(), 0, RsSuppliersSection::kActionColumn, kEdit)->click();
    dialog = openDialog<RsSupplierDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), u"تعديل مورد");
    EXPECT_EQ(dialog->phoneField()->text(), u"0912345678");
    dialog->addressField()->setText(u"الخرطوم"_qs);
    dialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return columnTexts(*model, 3) == QStringList{u"الخرطوم"_qs}; }));
    const QString supplierId = model->rowAt(0).id;

    // A material pointing at this supplier, opened again after the supplier is switched off.
    RsMaterialInput material;
    material.name = u"طماطم"_qs;
    material.supplierId = supplierId;
    await(restaurant().saveMaterial(material, std::nullopt));

    rowButton(section->listView(), 0, RsSuppliersSection::kActionColumn, kDelete)->click();
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 0; }));
    EXPECT_FALSE(storedSuppliers().front().active);

    showSection<RsMaterialsSection>(0);
    ASSERT_TRUE(waitUntil([&] { return materials()->model()->rowCount() == 1; }));
    rowButton(materials()->listView(), 0, RsMaterialsSection::kActionColumn, kEdit)->click();
    auto* materialDialog = openDialog<RsMaterialDialog>();
    ASSERT_NE(materialDialog, nullptr);
    // With its supplier switched off, the material opens on the none entry. Saving only a new
    // minimum leaves the stored supplier id unchanged.
    EXPECT_EQ(materialDialog->supplierBox()->currentText(), u"— بدون —");
    materialDialog->minimumStockField()->setText(u"3"_qs);
    materialDialog->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return storedMaterials().front().minimumStock == 3.0; }));
    EXPECT_EQ(storedMaterials().front().supplierId, supplierId);
}

// Warehouses are added, never renamed nor switched off: their lines hold no
// button, the default one is tagged, and blanks add nothing.
TEST_F(RsMasterTabTest, WarehousesAreOnlyAdded)
{
    // Section 2. The default warehouse exists from the start, so one row is awaited.
    auto* section = showSection<RsWarehousesSection>(2);
    ASSERT_NE(section, nullptr);
    auto* model = section->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    EXPECT_EQ(model->rowAt(0).name, u"المخزن الرئيسي");
    // The default's tag is looked for among the labels of its line.
    QWidget* mainLine = section->line(0);
    ASSERT_NE(mainLine, nullptr);
    QStringList texts;
    for (QLabel* label : mainLine->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"افتراضي - تُخصم منه المبيعات"_qs)) << texts.join(u'|').toStdString();

    // Blanks add nothing and say nothing.
    section->addButton()->click();
    auto* ask = openDialog<InputDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->titleLabel()->text(), u"مخزن جديد");
    EXPECT_EQ(ask->row()->label()->text(), u"اسم المخزن (مثل: المطبخ، الفرع 1)");
    EXPECT_EQ(ask->confirmButton()->text(), u"إضافة");
    // A blank name adds no warehouse, and the add button is free again afterwards.
    ask->field()->setText(u"   "_qs);
    ask->confirmButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(await(db().get(db::select(db().localRsWarehouses()))).size(), 1u);
    EXPECT_TRUE(section->addButton()->isEnabled());

    section->addButton()->click();
    ask = openDialog<InputDialog>();
    ASSERT_NE(ask, nullptr);
    ask->field()->setText(u" المطبخ "_qs);
    ask->confirmButton()->click();
    // Held by QPointer, so the check below can tell whether the same line widget survived the
    // list's update.
    const QPointer<QWidget> heldLine = mainLine; // where a reader sits
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 2; }));
    // The order of the two rows is not assumed; the kitchen's row is found by name.
    const int kitchenRow = model->rowAt(0).name == u"المطبخ" ? 0 : 1;
    EXPECT_FALSE(model->rowAt(kitchenRow).isDefault);
    ASSERT_TRUE(waitUntil([&] { return section->line(1 - kitchenRow) != nullptr; }));
    EXPECT_TRUE(heldLine && section->line(1 - kitchenRow) == heldLine) << "the main warehouse's line stays";
    // No line, default or not, holds any button.
    for (int row = 0; row < model->rowCount(); ++row) {
        ASSERT_TRUE(waitUntil([&] { return section->line(row) != nullptr; }));
        EXPECT_TRUE(section->line(row)->findChildren<QAbstractButton*>().isEmpty()) << "row " << row;
    }
}

// Both settings are stored as soon as they are chosen, and shown as stored
// when the section comes back.
TEST_F(RsMasterTabTest, SettingsAreStored)
{
    auto* section = showSection<RsSettingsSection>(3);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->costingBox()->currentText(), u"المتوسط المرجّح (Weighted Average)");
    EXPECT_EQ(section->policyBox()->currentText(), u"تحذير فقط");
    EXPECT_TRUE(section->noteLabel()->text().startsWith(u"تُطبَّق طريقة التقييم"_qs));

    // Index 1 is FIFO and index 0 the blocking policy. activated is emitted by hand, since
    // setCurrentIndex does not emit it.
    section->costingBox()->setCurrentIndex(1);
    Q_EMIT section->costingBox()->activated(1);
    section->policyBox()->setCurrentIndex(0);
    Q_EMIT section->policyBox()->activated(0);
    // The stored values are read back from preferences under their keys.
    ASSERT_TRUE(waitUntil([&] {
        return test.preferences->getString(u"rs_costing_method"_qs) == u"FIFO"_qs
               && test.preferences->getString(u"rs_stock_policy"_qs) == u"BLOCK"_qs;
    }));
    // The boxes are waited on until re-enabled before the section is left.
    ASSERT_TRUE(waitUntil([&] { return section->costingBox()->isEnabled() && section->policyBox()->isEnabled(); }));

    // Leaving and coming back shows the values as they were stored.
    showSection<RsMaterialsSection>(0);
    section = showSection<RsSettingsSection>(3);
    EXPECT_EQ(section->costingBox()->currentText(), u"الوارد أولاً صادر أولاً (FIFO)");
    EXPECT_EQ(section->policyBox()->currentText(), u"منع البيع");
}

// A failing save or switch-off says why in red, and nothing is left waiting:
// the service's refusal in its own words, any other failure plainly.
TEST_F(RsMasterTabTest, FailuresAreShownInRed)
{
    RsMaterialInput flour;
    flour.name = u"دقيق"_qs;
    const QString id = await(restaurant().saveMaterial(flour, std::nullopt));
    const QString warehouse = await(restaurant().defaultWarehouseId());
    // Stock of it is on record: its quantities are in grams from now on.
    await(db().run([&](db::Session& s) {
        s.customStatement(u"INSERT INTO local_rs_movements (beneficiary_id, id, material_id, warehouse_id, "
                          "movement_type, quantity, unit_cost, total_cost, reference_type, reference_id, "
                          "movement_date) VALUES ('t1', 'm1', '%1', '%2', 'PURCHASE', 10, 2, 20, 'purchase', 'p1', "
                          "1735718400)"_qs.arg(id, warehouse));
    }));
    LiveTableModel<LocalRsMaterial>* model = materials()->model();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 1; }));
    rowButton(materials()->listView(), 0, RsMaterialsSection::kActionColumn, kEdit)->click();
    auto* dialog = openDialog<RsMaterialDialog>();
    ASSERT_NE(dialog, nullptr);
    // With a movement on record, changing the base unit to index 1 is refused with the locked text
    // in red. The stored unit stays g, and the add button is freed.
    dialog->baseUnitBox()->setCurrentIndex(1);
    dialog->saveButton()->click();
    EXPECT_TRUE(redSnack(kBaseUnitLockedText));
    EXPECT_EQ(storedMaterials().front().baseUnit, u"g");
    ASSERT_TRUE(waitUntil([&] { return materials()->addButton()->isEnabled(); }));

    auto* suppliers = showSection<RsSuppliersSection>(1);
    ASSERT_NE(suppliers, nullptr);
    // The empty state is awaited first, so the table is dropped only after the list has been read.
    ASSERT_TRUE(waitUntil([&] { return suppliers->listView()->stateView()->state() == StateView::State::Empty; }));
    // With the suppliers table gone, the save fails for a reason other than a service refusal and
    // shows the generic red message.
    dropTable(u"local_rs_suppliers"_qs);
    suppliers->addButton()->click();
    auto* supplierDialog = openDialog<RsSupplierDialog>();
    ASSERT_NE(supplierDialog, nullptr);
    supplierDialog->nameField()->setText(u"مورد"_qs);
    supplierDialog->saveButton()->click();
    EXPECT_TRUE(redSnack(u"تعذر إكمال العملية"_qs));
    ASSERT_TRUE(waitUntil([&] { return suppliers->addButton()->isEnabled(); }));
}

// A list that cannot be read says so instead of turning its ring forever.
TEST_F(RsMasterTabTest, UnreadableListsSaySo)
{
    dropTable(u"local_rs_materials"_qs);
    // The list is read afresh with the next service, as after a sign-in.
    providers().restaurantService.invalidate();
    RsMasterTab* tab = openMasterTab();
    ASSERT_NE(tab, nullptr);
    auto* section = qobject_cast<RsMaterialsSection*>(tab->section());
    StateView* state = section->listView()->stateView();
    // The list ends in the error state with its message, and no busy ring is left spinning.
    ASSERT_TRUE(waitUntil([&] { return state->state() == StateView::State::Error; }));
    EXPECT_EQ(state->message(), u"تعذر تحميل المواد");
    for (BusyIndicator* ring : section->findChildren<BusyIndicator*>())
        EXPECT_FALSE(ring->isSpinning());
}

// Asking twice at once (a double click) opens one dialog, and the button
// waits until that dialog's work is over.
TEST_F(RsMasterTabTest, DoubleClickAsksOnce)
{
    // Two clicks in a row open exactly one visible dialog. The add button stays disabled until
    // that dialog is rejected.
    QPushButton* add = materials()->addButton();
    add->click();
    add->click();
    ASSERT_NE(openDialog<RsMaterialDialog>(), nullptr);
    int open = 0;
    for (QWidget* widget : QApplication::allWidgets())
        open += qobject_cast<RsMaterialDialog*>(widget) && widget->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1);
    EXPECT_FALSE(add->isEnabled());
    openDialog<RsMaterialDialog>()->reject();
    ASSERT_TRUE(waitUntil([&] { return add->isEnabled(); }));
}

// At 420 the suppliers' list is one table whichever section it was opened
// from: the name gives way only down to a readable width, then the table
// scrolls sideways with its scroll bar under the rows.
TEST_F(RsMasterTabTest, SuppliersListIsOneTableWhereverItIsOpenedFrom)
{
    // A long name forces the name column to shrink at a width of 420.
    const QString name = u"شركة الخرطوم للمواد الغذائية والتوريدات"_qs;
    await(restaurant().saveSupplier(
        {std::nullopt, name, u"0912345678"_qs, u"sales@example.com"_qs, u"الخرطوم - بحري"_qs, {}}));
    await(restaurant().saveSupplier(
        {std::nullopt, u"مورد ثان"_qs, u"0912345679"_qs, u"b@example.com"_qs, u"أم درمان"_qs, {}}));
    QWidget& window = test.app->window();
    window.show();
    window.resize(420, 600);
    // Shows section before, then the suppliers section. Once the name column lies between twelve
    // average characters and the full name's width, and every row fits vertically, it returns the
    // column widths.
    const auto columnsFrom = [&](int before) {
        showSection<QWidget>(before);
        QTest::qWait(20);
        auto* suppliers = showSection<RsSuppliersSection>(1);
        QTableView* table = suppliers->listView()->table();
        // For example, at 7 px per average character the name column may not go below 84 px.
        const int readable = table->fontMetrics().averageCharWidth() * 12;
        const bool settled = waitUntil([&] {
            return suppliers->model()->rowCount() == 2 && table->columnWidth(0) >= readable &&
                   table->columnWidth(0) < table->fontMetrics().horizontalAdvance(name) &&
                   table->viewport()->height() >= table->verticalHeader()->length();
        });
        EXPECT_TRUE(settled) << "from section " << before << ": name " << table->columnWidth(0) << ", rows "
                             << table->verticalHeader()->length() << " in " << table->viewport()->height();
        QList<int> widths;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            widths << table->columnWidth(column);
        return widths;
    };
    // Arriving from settings or from materials must give the same widths, so the layout does not
    // depend on the section shown before.
    const QList<int> fromSettings = columnsFrom(3);
    EXPECT_EQ(columnsFrom(0), fromSettings);
}
