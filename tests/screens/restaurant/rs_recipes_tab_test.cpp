/*
 * Drives the restaurant recipes tab through its own widgets, in Google Test cases built on a
 * shared fixture. The fixture seeds two materials, one with a cost and one without, and two
 * products priced 10 and 0, then opens the tab. Its helpers act for the user: they set a combo box
 * or line edit and emit the signal a user action would raise, so the tab's own slots run. Each
 * case then waits on the figures, labels, accessible names, layout and stored rows the tab
 * produces. Stored recipes are read back through the database and the restaurant service to check
 * what a save wrote.
 */
#include "screens/restaurant/common/rs_unit_box.h"
#include "screens/restaurant/recipes/rs_recipe_figures.h"
#include "screens/restaurant/recipes/rs_recipe_line_row.h"
#include "screens/restaurant/recipes/rs_recipes_tab.h"
#include "screens/restaurant/rs_stock_tab_support.h"
#include "support/in_sight.h"
#include "support/scrolling_panes.h"
#include "support/screenshots.h"
#include "ui/form_row.h"
#include "ui/number_field.h"
#include "ui/scroll_into_view.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <limits>

using namespace norvelle;
using namespace norvelle::testing;

namespace {

// Each case starts from a freshly opened tab. m_flour and m_salt hold the generated material ids
// that the cases pass to setMaterial.
class RsRecipesTabTest : public RsStockTabFixture {
protected:
    void SetUp() override
    {
        RsStockTabFixture::SetUp();
        // 4 per kilogram: 250 g cost 1.00.
        m_flour = addMaterial(u"دقيق"_qs, u"g"_qs, 4.0);
        // No cost is given, so a line of this material later turns the margin figures into dashes.
        m_salt = addMaterial(u"ملح"_qs, u"g"_qs);
        // A price of 10 keeps the percents easy to trace: a cost of 1.00 is 10.0% of it.
        addProduct(u"p1"_qs, u"فطيرة"_qs, 10.0);
        // A price of 0 shows that the percent figures are dropped rather than divided by zero.
        addProduct(u"p0"_qs, u"ماء"_qs, 0.0);
        m_tab = openTab<RsRecipesTab>(4);
        ASSERT_NE(m_tab, nullptr);
    }

    void addProduct(const QString& id, const QString& name, double price)
    {
        auto product = LocalProductsCompanion::insert(id, name, price, QDateTime::currentDateTimeUtc());
        product.beneficiaryId = restaurant().tenantId().value_or(QString());
        // The await blocks until the row is written, so the product exists before any case looks
        // for it in the tab.
        await(db().insert(product));
    }

    // Picks the product as a user would and waits for its recipe to load.
    void choose(const QString& productId)
    {
        QComboBox* box = m_tab->productBox();
        // findData returns -1 until the product has been listed, so the wait covers a box that is
        // still filling.
        ASSERT_TRUE(waitUntil([&] { return box->findData(productId) >= 0; }));
        box->setCurrentIndex(box->findData(productId));
        // setCurrentIndex does not raise activated, which Qt emits only on user interaction, so it
        // is emitted here to run the tab's handler.
        Q_EMIT box->activated(box->currentIndex());
        // Even a product without a recipe gets one blank line, so a non-empty line list plus a
        // hidden loading bar marks the load as done.
        ASSERT_TRUE(waitUntil([&] { return !m_tab->lines().isEmpty() && m_tab->loadingBar()->isHidden(); }));
    }

    static void setMaterial(RsRecipeLineRow* line, const QString& materialId)
    {
        QComboBox* box = line->materialBox();
        ASSERT_TRUE(waitUntil([&] { return box->findData(materialId) >= 0; }));
        box->setCurrentIndex(box->findData(materialId));
        Q_EMIT box->activated(box->currentIndex());
    }

    static void setUnit(RsRecipeLineRow* line, const QString& unit)
    {
        const int index = line->unitBox()->findData(unit);
        // A unit the row does not offer gives -1 and fails the case here, instead of selecting
        // nothing.
        ASSERT_GE(index, 0);
        line->unitBox()->setCurrentIndex(index);
        Q_EMIT line->unitBox()->activated(index);
    }

    static void type(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        // setText raises textChanged but not textEdited, so textEdited is emitted to follow the
        // path of real typing.
        Q_EMIT field->textEdited(text);
    }

    // True once the figures show these values.
    bool figuresShow(const QStringList& values)
    {
        // Compares the whole list in order: cost per yield unit, price, margin, margin percent,
        // cost percent.
        return waitUntil([&] { return m_tab->figures()->values() == values; });
    }

    // Reads every stored recipe row, whatever its product, so a count also shows that nothing was
    // saved under the wrong product.
    std::vector<LocalRsRecipe> storedRecipes() { return await(db().get(db::select(db().localRsRecipes()))); }

    QString m_flour, m_salt;
    RsRecipesTab* m_tab = nullptr;
};

// A product without a recipe, its cost as the lines are typed, a material
// without a cost, and the save with its version.
TEST_F(RsRecipesTabTest, RecipeCostedWhileTypedAndSaved)
{
    EXPECT_TRUE(m_tab->editor()->isHidden()) << "nothing but the chooser until a product is picked";
    choose(u"p1"_qs);
    EXPECT_EQ(m_tab->nameField()->text(), u"فطيرة"_qs);
    EXPECT_EQ(m_tab->yieldField()->text(), u"1"_qs);
    EXPECT_EQ(m_tab->versionTag()->text(), u"جديدة"_qs);
    ASSERT_EQ(m_tab->lines().size(), 1);
    // With no material yet: cost 0.00, margin 10.00 of 10.00, so 100.0% margin and 0.0% cost.
    EXPECT_TRUE(figuresShow({u"0.00"_qs, u"10.00"_qs, u"10.00"_qs, u"100.0%"_qs, u"0.0%"_qs}));

    RsRecipeLineRow* line = m_tab->lines().first();
    setMaterial(line, m_flour);
    setUnit(line, u"kg"_qs);
    // Typed in a hurry: only the last text's cost stays.
    for (const QString& text : {u"2"_qs, u"0.5"_qs, u"0.25"_qs})
        type(line->quantityField(), text);
    // 0.25 kg at 4 per kg costs 1.00; 10 − 1 = 9.00; 9/10 = 90.0% margin; 1/10 = 10.0% cost.
    EXPECT_TRUE(figuresShow({u"1.00"_qs, u"10.00"_qs, u"9.00"_qs, u"90.0%"_qs, u"10.0%"_qs}));
    EXPECT_EQ(line->costLabel()->text(), u"1.00"_qs);
    type(m_tab->yieldField(), u"2"_qs);
    // A yield of 2 halves the per-unit cost: 0.50, leaving a margin of 9.50, which is 95.0%
    // against 5.0%.
    EXPECT_TRUE(figuresShow({u"0.50"_qs, u"10.00"_qs, u"9.50"_qs, u"95.0%"_qs, u"5.0%"_qs}));
    type(m_tab->yieldField(), u"0"_qs);
    EXPECT_TRUE(figuresShow({u"1.00"_qs, u"10.00"_qs, u"9.00"_qs, u"90.0%"_qs, u"10.0%"_qs}))
        << "a yield of 0 costs as 1";
    // Back to 1, so the later figures use the cost of the whole batch.
    type(m_tab->yieldField(), u"1"_qs);

    m_tab->addLineButton()->click();
    RsRecipeLineRow* salt = m_tab->lines().last();
    setMaterial(salt, m_salt);
    EXPECT_TRUE(salt->costLabel()->text().isEmpty()) << "no quantity: left out of the cost";
    type(salt->quantityField(), u"5"_qs);
    // Flour still costs 1.00, but the costless salt leaves the margin and both percents unknown,
    // so they show dashes.
    EXPECT_TRUE(figuresShow({u"1.00"_qs, u"10.00"_qs, u"—"_qs, u"—"_qs, u"—"_qs}));
    EXPECT_FALSE(m_tab->figures()->notice()->isHidden());
    EXPECT_TRUE(m_tab->figures()->notice()->text().endsWith(u"مواد بلا تكلفة: ملح"_qs));
    EXPECT_EQ(salt->costLabel()->text(), u"بلا تكلفة"_qs);

    // The double click and the single click reach the button in quick succession; the count below
    // expects one stored recipe from them.
    QTest::mouseDClick(m_tab->saveButton(), Qt::LeftButton);
    m_tab->saveButton()->click();
    EXPECT_TRUE(snackShows(test, u"تم حفظ الوصفة (نسخة 1)"_qs));
    EXPECT_EQ(m_tab->versionTag()->text(), u"نسخة 1"_qs);
    ASSERT_EQ(storedRecipes().size(), 1u) << "a double click saves once";
    const std::vector<LocalRsRecipeItem> items = await(restaurant().recipeItems(storedRecipes().front().id));
    ASSERT_EQ(items.size(), 2u);
    // The order of the stored items is not asserted, so the flour item is found by its material
    // id.
    const auto flourItem = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.materialId == m_flour; });
    ASSERT_NE(flourItem, items.end());
    EXPECT_DOUBLE_EQ(flourItem->quantity, 250.0) << "0.25 kg kept in grams";
    EXPECT_EQ(flourItem->unit, u"kg"_qs);

    auto* versions = m_tab->versions();
    // The versions model fills after the save completes, hence the wait for its single row.
    ASSERT_TRUE(waitUntil([&] { return versions->rowCount() == 1; }));
    QStringList shown;
    for (int c = 0; c < versions->columnCount(); ++c)
        shown << versions->data(versions->index(0, c), Qt::DisplayRole).toString();
    // Reads one row in column order: version, product, the recipe's name, a dash, and the state.
    EXPECT_EQ(shown, (QStringList{u"v1"_qs, u"فطيرة"_qs, u"البداية"_qs, u"-"_qs, u"نشطة"_qs}));

    // Switching the unit keeps the text, now read in grams.
    setUnit(line, u"g"_qs);
    EXPECT_EQ(line->quantityField()->text(), u"0.25"_qs);
    // After the unit switch, the typed 0.25 is taken as 0.25 g rather than converted from 0.25 kg.
    EXPECT_EQ(line->input()->quantity, 0.25);
}

// A stored recipe loads in the units it was typed in; a line of a material
// switched off since loads without one and is left out.
TEST_F(RsRecipesTabTest, StoredRecipeLoadsAsTyped)
{
    const QString gone = addMaterial(u"قديم"_qs, u"g"_qs);
    // Items are given as material, quantity in the base unit, unit typed and waste percent; the
    // last argument is the yield, 4.
    await(restaurant().saveRecipe({{m_flour, 250, u"kg"_qs, 5}, {gone, 10, u"g"_qs, 0}}, u"الأصلية"_qs, u"p1"_qs,
                                  std::nullopt, 4));
    // The material is switched off only after the save, so the stored recipe still holds a line of
    // it.
    await(restaurant().deactivateMaterial(gone));
    choose(u"p1"_qs);
    EXPECT_EQ(m_tab->nameField()->text(), u"الأصلية"_qs);
    // A loaded yield shows one decimal, 4.0, where a new recipe shows 1.
    EXPECT_EQ(m_tab->yieldField()->text(), u"4.0"_qs);
    EXPECT_EQ(m_tab->versionTag()->text(), u"نسخة 1"_qs);
    ASSERT_EQ(m_tab->lines().size(), 2);
    // The order of the loaded lines is not fixed by this case, so the flour row is picked by its
    // material id.
    RsRecipeLineRow* flour = m_tab->lines().at(0)->materialId() == m_flour ? m_tab->lines().at(0) : m_tab->lines().at(1);
    RsRecipeLineRow* other = flour == m_tab->lines().at(0) ? m_tab->lines().at(1) : m_tab->lines().at(0);
    // The stored 250 g is shown back in the unit it was typed in: 0.25 kg.
    EXPECT_EQ(flour->quantityField()->text(), u"0.25"_qs);
    EXPECT_EQ(flour->unit(), u"kg"_qs);
    EXPECT_EQ(flour->wasteField()->text(), u"5.0"_qs);
    // The switched-off material is no longer offered, so its row has neither a material nor an
    // input, which keeps it out of the cost and of a save.
    EXPECT_EQ(other->materialId(), std::nullopt);
    EXPECT_EQ(other->input(), std::nullopt);

    choose(u"p0"_qs);
    EXPECT_EQ(m_tab->versionTag()->text(), u"جديدة"_qs);
    EXPECT_TRUE(figuresShow({u"0.00"_qs, u"0.00"_qs, u"0.00"_qs, u"—"_qs, u"—"_qs})) << "a price of 0: no percents";
}

// Refusals: no line to save, and a yield the service refuses; the editor keeps its content.
TEST_F(RsRecipesTabTest, RefusedSavesKeepTheEditor)
{
    choose(u"p1"_qs);
    RsRecipeLineRow* line = m_tab->lines().first();
    setMaterial(line, m_flour);
    // A quantity of 0 leaves no line that counts, so the save below is refused.
    type(line->quantityField(), u"0"_qs);
    m_tab->saveButton()->click();
    EXPECT_TRUE(redSnack(u"أضف مكوناً واحداً على الأقل بكمية صحيحة"_qs));
    type(line->quantityField(), u"100"_qs);
    type(m_tab->yieldField(), u"0"_qs);
    m_tab->saveButton()->click();
    EXPECT_TRUE(redSnack(u"الإنتاجية يجب أن تكون أكبر من صفر"_qs));
    // The refused save leaves the typed quantity in place.
    EXPECT_EQ(line->quantityField()->text(), u"100"_qs);
    EXPECT_TRUE(storedRecipes().empty());
}

// A waste percent, quantity or yield the service refuses is marked under its field
// and costs nothing, rather than a cost worked out from it.
TEST_F(RsRecipesTabTest, RefusedNumbersAreNotCosted)
{
    choose(u"p1"_qs);
    RsRecipeLineRow* line = m_tab->lines().first();
    setMaterial(line, m_flour);
    type(line->quantityField(), u"250"_qs);
    // With grams as the base unit, 250 typed costs 1.00 at 4 per kg, the same figures as the first
    // case.
    EXPECT_TRUE(figuresShow({u"1.00"_qs, u"10.00"_qs, u"9.00"_qs, u"90.0%"_qs, u"10.0%"_qs}));
    const auto errorOf = [](QLineEdit* field) { return qobject_cast<FormRow*>(field->parentWidget())->errorText(); };
    const struct {
        QLineEdit* field;
        QString typed;
    } cases[] = {{line->wasteField(), u"-50"_qs},
                 {line->wasteField(), u"1e300"_qs},
                 {line->quantityField(), u"1e300"_qs},
                 {m_tab->yieldField(), u"1e-300"_qs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString before = c.field->text();
        c.field->selectAll();
        // keyClicks sends real key events after selectAll, so the typed text replaces the old one
        // through the field's own input handling.
        QTest::keyClicks(c.field, c.typed);
        EXPECT_EQ(errorOf(c.field), u"رقم غير صالح"_qs);
        // Only the price still shows; a refused number yields dashes instead of a cost worked out
        // from it.
        EXPECT_TRUE(figuresShow({u"—"_qs, u"10.00"_qs, u"—"_qs, u"—"_qs, u"—"_qs}));
        EXPECT_TRUE(line->costLabel()->text().isEmpty());
        c.field->selectAll();
        // Typing the old text back must clear the error and restore the 1.00 figures before the
        // next case.
        QTest::keyClicks(c.field, before);
        EXPECT_EQ(errorOf(c.field), QString());
        EXPECT_TRUE(figuresShow({u"1.00"_qs, u"10.00"_qs, u"9.00"_qs, u"90.0%"_qs, u"10.0%"_qs}));
    }
}

// A reader going from line to line hears which ingredient each × takes
// away, and hears it anew when the material is renamed.
TEST_F(RsRecipesTabTest, EachIngredientsRemoveButtonSaysItsMaterial)
{
    const auto heard = [](QWidget* widget) {
        // queryAccessibleInterface can return null, in which case the helper reports an empty
        // name.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        return read ? read->text(QAccessible::Name) : QString();
    };
    choose(u"p1"_qs);
    RsRecipeLineRow* flour = m_tab->lines().first();
    EXPECT_EQ(heard(flour->removeButton()), u"حذف المكوّن"_qs) << "no material yet";
    setMaterial(flour, m_flour);
    m_tab->addLineButton()->click();
    RsRecipeLineRow* salt = m_tab->lines().last();
    setMaterial(salt, m_salt);
    EXPECT_EQ(heard(flour->removeButton()), u"حذف المكوّن: دقيق"_qs);
    EXPECT_EQ(heard(salt->removeButton()), u"حذف المكوّن: ملح"_qs);

    RsMaterialInput renamed;
    renamed.id = m_flour;
    renamed.name = u"دقيق أبيض"_qs;
    renamed.baseUnit = u"g"_qs;
    renamed.packagePrice = 4.0;
    renamed.packageQuantity = 1000.0;
    // The material is saved again under the same id with a new name; the tab is not reloaded.
    await(restaurant().saveMaterial(renamed, std::nullopt));
    // The open row picks up the new name by itself; the wait covers the delay before it arrives.
    EXPECT_TRUE(waitUntil([&] { return heard(flour->removeButton()) == u"حذف المكوّن: دقيق أبيض"_qs; }));
    EXPECT_EQ(heard(salt->removeButton()), u"حذف المكوّن: ملح"_qs);
}

// A recipe that cannot be read leaves none of the product chosen before under
// it, where a save would store them; chosen again, it is read again.
TEST_F(RsRecipesTabTest, FailedReadLeavesNoLinesAndIsReadAgain)
{
    await(restaurant().saveRecipe({{m_salt, 5, u"g"_qs, 0}}, u"ماء مالح"_qs, u"p0"_qs, std::nullopt, 1));
    const auto storeYield = [&](const QString& value) {
        // Writes the raw value straight into the stored yield, so a quoted 'x' leaves a row the
        // service cannot read as a number.
        await(db().run([value](db::Session& s) {
            s.customStatement(u"UPDATE local_rs_recipes SET yield_quantity = "_qs + value +
                              u" WHERE product_id = 'p0'"_qs);
        }));
    };
    storeYield(u"'x'"_qs);
    choose(u"p1"_qs);
    RsRecipeLineRow* line = m_tab->lines().first();
    setMaterial(line, m_flour);
    // Lines typed for p1 give the failed read something it must not leave behind.
    type(line->quantityField(), u"100"_qs);

    QComboBox* box = m_tab->productBox();
    // choose is not used here because it waits for lines, and a failed read leaves none.
    box->setCurrentIndex(box->findData(u"p0"_qs));
    Q_EMIT box->activated(box->currentIndex());
    EXPECT_TRUE(redSnack(u"تعذر تحميل الوصفة"_qs));
    EXPECT_TRUE(m_tab->lines().isEmpty());
    m_tab->saveButton()->click();
    // With the lines cleared, the save is refused instead of storing p1's lines under p0.
    EXPECT_TRUE(redSnack(u"أضف مكوناً واحداً على الأقل بكمية صحيحة"_qs));

    storeYield(u"2"_qs);
    // Still only the recipe written at the start, so the refused save stored nothing.
    ASSERT_EQ(storedRecipes().size(), 1u) << "nothing saved under the product";
    // Choosing p0 again reads it again and now succeeds with the restored yield of 2.
    choose(u"p0"_qs);
    ASSERT_EQ(m_tab->lines().size(), 1);
    EXPECT_EQ(m_tab->lines().first()->materialId(), m_salt);
    EXPECT_EQ(m_tab->nameField()->text(), u"ماء مالح"_qs);
    EXPECT_EQ(m_tab->yieldField()->text(), u"2.0"_qs);
}

// The booking of earlier sales shows its progress while it runs.
TEST_F(RsRecipesTabTest, ConsumptionProgressShows)
{
    const std::shared_ptr<RsConsumptionProgress> progress = restaurant().consumptionProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(m_tab->consumptionBox()->isHidden());
    progress->start(10);
    progress->advance(4, 10);
    EXPECT_FALSE(m_tab->consumptionBox()->isHidden());
    // Scaling to tenths makes the check independent of the bar's range: at a maximum of 100 the
    // value is 40, and 40 × 10 / 100 = 4.
    EXPECT_EQ(m_tab->consumptionBar()->value() * 10 / m_tab->consumptionBar()->maximum(), 4);
    progress->finish(true);
    EXPECT_TRUE(m_tab->consumptionBox()->isHidden());
}

// A recipe of many ingredients on a laptop's screen: the save stays in view
// at every size; the product, the recipe's name and yield show or come into
// view as Tab reaches them, and each ingredient is on one row. With
// NORVELLE_SCREENSHOT_DIR set, the builder is pictured at each width.
TEST_F(RsRecipesTabTest, HeadAndSaveStayInViewWhileTheIngredientsScroll)
{
    // Three more costed materials, one measured in ml, so five distinct materials fill the lines.
    const QString more[] = {addMaterial(u"جبن موزاريلا"_qs, u"g"_qs, 9.0), addMaterial(u"زيت زيتون"_qs, u"ml"_qs, 6.0),
                            addMaterial(u"طماطم"_qs, u"g"_qs, 2.0)};
    const QString materials[] = {m_flour, m_salt, more[0], more[1], more[2]};
    QWidget& window = test.app->window();
    // The window is made active because the reachability checks follow Tab focus, which needs an
    // active window.
    QApplication::setActiveWindow(&window);
    choose(u"p1"_qs);
    // The second pass adds seven rows to the first five and sets all twelve again.
    for (int count : {5, 12}) {
        while (m_tab->lines().size() < count)
            m_tab->addLineButton()->click();
        for (int i = 0; i < count; ++i) {
            // i % 5 cycles the five materials over the rows, so with twelve lines some materials
            // repeat.
            setMaterial(m_tab->lines().at(i), materials[i % 5]);
            type(m_tab->lines().at(i)->quantityField(), QString::number(10 * (i + 1)));
        }
        const QSize sizes[] = {{1280, 800}, {800, 600}, {420, 600}};
        for (QSize size : sizes) {
            SCOPED_TRACE(std::to_string(count) + " ingredients at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            // The picture's name carries the ingredient count, and a file is written only when the
            // screenshot directory is set.
            renderAt(window, size, QStringLiteral("restaurant-recipe-builder-%1").arg(count));
            EXPECT_TRUE(shownWhole(m_tab->saveButton()));
            if (size.width() < 1280)
                continue; // smaller, the head scrolls with the ingredients
            for (QWidget* head : {static_cast<QWidget*>(m_tab->productBox()), static_cast<QWidget*>(m_tab->nameField()),
                                  static_cast<QWidget*>(m_tab->yieldField())})
                EXPECT_TRUE(reachable(head)) << head->metaObject()->className();
            EXPECT_TRUE(shownWhole(m_tab->versionTag())) << "beside the yield reached";
            for (const RsRecipeLineRow* line : m_tab->lines()) {
                const QWidget* fields[] = {line->materialBox(), line->quantityField(), line->unitBox(),
                                           line->wasteField(), line->removeButton()};
                // top ends as the lowest field top and bottom as the highest field bottom; top <
                // bottom only if every field shares some vertical band, meaning one row.
                int top = std::numeric_limits<int>::min();
                int bottom = std::numeric_limits<int>::max();
                for (const QWidget* field : fields) {
                    top = std::max(top, inWindow(field).top());
                    bottom = std::min(bottom, inWindow(field).bottom());
                }
                EXPECT_LT(top, bottom) << "an ingredient's fields on one row";
            }
        }
    }
}

// Twelve ingredients, from a laptop's screen to a phone's: one pane scrolls
// between the window and any ingredient, never one inside another; at
// 800×600 three ingredients show whole at once with their costs, and the
// head and the save are in view or come into view as Tab reaches them.
TEST_F(RsRecipesTabTest, OnePaneShowsThreeIngredientsAtOnceWithTheHeadAndSaveInReach)
{
    QStringList materials{m_flour, m_salt};
    // Ten more materials, costed 3.0 through 12.0, give each of the twelve lines its own material.
    for (int i = 2; i < 12; ++i)
        materials << addMaterial(u"مادة %1"_qs.arg(i + 1), u"g"_qs, 1.0 + i);
    QWidget& window = test.app->window();
    QApplication::setActiveWindow(&window);
    choose(u"p1"_qs);
    while (m_tab->lines().size() < 12)
        m_tab->addLineButton()->click();
    for (int i = 0; i < 12; ++i) {
        setMaterial(m_tab->lines().at(i), materials[i]);
        type(m_tab->lines().at(i)->quantityField(), QString::number(10 * (i + 1)));
    }
    // Costs arrive after the typing is handled, so the layout is measured only once every cost
    // label is filled.
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(m_tab->lines().begin(), m_tab->lines().end(),
                           [](const RsRecipeLineRow* line) { return !line->costLabel()->text().isEmpty(); });
    })) << "every ingredient shows its cost";
    const QSize sizes[] = {{800, 600}, {420, 600}, {420, 800}, {1280, 800}};
    for (QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        renderAt(window, size, QStringLiteral("restaurant-recipe-twelve-%1").arg(size.height()));
        for (const RsRecipeLineRow* line : m_tab->lines())
            EXPECT_LE(scrollingPanes(line).size(), 1) << "panes scrolling around an ingredient";
        if (size == QSize(800, 600)) {
            // The third brought into view, then the first: both stay.
            scrollIntoView(m_tab->lines().at(2));
            scrollIntoView(m_tab->lines().at(0));
            for (int i = 0; i < 3; ++i) {
                EXPECT_TRUE(shownWhole(m_tab->lines().at(i))) << "ingredient " << i + 1;
                EXPECT_TRUE(shownWhole(m_tab->lines().at(i)->costLabel())) << "ingredient " << i + 1 << "'s cost";
            }
        }
        // At every size the head, the save and the add button must be shown or come into view when
        // Tab reaches them.
        for (QWidget* part : {static_cast<QWidget*>(m_tab->productBox()), static_cast<QWidget*>(m_tab->nameField()),
                              static_cast<QWidget*>(m_tab->yieldField()), static_cast<QWidget*>(m_tab->saveButton()),
                              static_cast<QWidget*>(m_tab->addLineButton())})
            EXPECT_TRUE(reachable(part)) << part->metaObject()->className();
    }
}

} // namespace
