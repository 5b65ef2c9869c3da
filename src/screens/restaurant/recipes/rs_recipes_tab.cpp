/*
 * Lets the user pick a product, edit its recipe's name, yield and ingredient lines, see the cost
 * figures, save a new version and browse past versions. choose() clears whatever was typed and
 * starts load(), whose result is shown only if no later pick happened. Each edit calls recalc(),
 * which starts computeCost() with a new ticket, so only the latest answer reaches showCost(). The
 * m_loadTicket and m_costTicket counters guard these asynchronous results, and a QPointer guards
 * against the widget being destroyed across each await. Product and material lists follow their
 * providers, and a progress object from the restaurant service drives a bar that shows while a
 * consumption run is going.
 */
#include "screens/restaurant/recipes/rs_recipes_tab.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_number_rule.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/recipes/rs_recipe_figures.h"
#include "screens/restaurant/recipes/rs_recipe_line_row.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/rs_argument_error.h"
#include "services/stock/stock_recipes.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/flow_layout.h"
#include "ui/form_row.h"
#include "ui/icon_text_button.h"
#include "ui/live_list_view.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/responsive_row.h"
#include "ui/scroll_into_view.h"
#include "ui/state_view.h"
#include "ui/vertical_scroll.h"
#include "util/bidi_text.h"
#include "util/decimal_parse.h"
#include "util/fire_and_forget.h"
#include "util/real_text.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace norvelle {

namespace {

// From this width of the builder the product stands beside the recipe's name.
constexpr int kRsHeadSideBySideFrom = 560;

// Local time to the minute, isolated as left-to-right so its digits keep their order inside
// right-to-left text.
QString recipeMoment(const QDateTime& moment)
{
    return isolateLeftToRight(moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

std::vector<TableColumn<LocalRsRecipe>> recipeVersionColumns()
{
    return {
        {QStringLiteral("النسخة"), [](const LocalRsRecipe& r) { return QStringLiteral("v%1").arg(r.versionNumber); },
         {}, Qt::AlignVCenter | Qt::AlignLeading, true},
        {QStringLiteral("الاسم"), [](const LocalRsRecipe& r) { return r.name; }},
        {QStringLiteral("سارية من"),
         [](const LocalRsRecipe& r) {
             // The first version stands from the beginning of time.
             return r.effectiveFrom.toLocalTime().date().year() > 2000 ? recipeMoment(r.effectiveFrom)
                                                                        : QStringLiteral("البداية");
         }},
        {QStringLiteral("حتى"),
         [](const LocalRsRecipe& r) { return r.effectiveTo ? recipeMoment(*r.effectiveTo) : QStringLiteral("-"); }},
        {QStringLiteral("الحالة"),
         [](const LocalRsRecipe& r) { return r.isActive ? QStringLiteral("نشطة") : QStringLiteral("قديمة"); },
         [](const LocalRsRecipe& r) { return r.isActive ? TextTone::Success : TextTone::Muted; }},
    };
}

// The yield typed; 1 when it does not read as a number.
double typedYield(const NumberField* field)
{
    // Only parsing is checked here; whether the number is in range is checked by the field's rule
    // and by the service.
    return parseDecimal(field->text()).value_or(1.0);
}

} // namespace

RsRecipesTab::RsRecipesTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_product(new QComboBox),
      m_recipeHead(new QWidget),
      m_editor(new QWidget),
      m_loading(new QProgressBar),
      m_name(new QLineEdit),
      m_yield(new NumberField),
      m_tag(plainLabel({}, ThemeRole::strongText)),
      m_linesLayout(new QVBoxLayout),
      m_addLine(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::primary)),
                                   QStringLiteral("إضافة مكوّن"))),
      m_figures(new RsRecipeFigures),
      m_foot(new QWidget),
      m_save(new IconTextButton(paintedIcon(IconGlyph::Save, QColor::fromRgba(AppColors::background)),
                                QStringLiteral("حفظ الوصفة"))),
      m_versions(new LiveTableModel<LocalRsRecipe>(recipeVersionColumns(), this)),
      m_versionsList(new LiveListView(m_versions, kRsNoData)),
      m_consumption(new QWidget),
      m_consumptionText(wrappedLabel({}, ThemeRole::mutedText)),
      m_consumptionBar(new QProgressBar),
      m_saving(new RsOneAtATime(this))
{
    m_product->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_product->setMinimumContentsLength(10);
    m_product->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A range of 0 to 0 turns the bar into a busy indicator with no value.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumHeight(6);
    m_loading->hide();
    m_yield->setText(QStringLiteral("1"));
    m_addLine->setFlat(true);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(ThemeSize::cardSpacing);
    m_versionsList->stateView()->setFailureText(QStringLiteral("تعذر تحميل نسخ الوصفة"));
    m_consumptionBar->setTextVisible(false);
    m_consumptionBar->setMaximumHeight(6);

    auto* consumption = new QVBoxLayout(m_consumption);
    consumption->setContentsMargins(0, 0, 0, 0);
    consumption->setSpacing(ThemeSize::fieldSpacing);
    consumption->addWidget(m_consumptionText);
    consumption->addWidget(m_consumptionBar);
    m_consumption->hide();

    auto* yieldColumn = new QWidget;
    auto* yieldLayout = new QVBoxLayout(yieldColumn);
    yieldLayout->setContentsMargins(0, 0, 0, 0);
    yieldLayout->setSpacing(ThemeSize::fieldSpacing);
    auto* yieldRow = new FormRow(QStringLiteral("الإنتاجية (حصص)"), m_yield);
    yieldLayout->addWidget(yieldRow);
    yieldLayout->addWidget(plainLabel(QStringLiteral("الدفعة كم حصة"), ThemeRole::mutedText));

    auto* heading = new QGridLayout(m_recipeHead);
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setHorizontalSpacing(ThemeSize::cardSpacing);
    heading->addWidget(new FormRow(QStringLiteral("اسم الوصفة"), m_name), 0, 0, Qt::AlignTop);
    heading->addWidget(yieldColumn, 0, 1, Qt::AlignTop);
    heading->addWidget(m_tag, 0, 2, Qt::AlignVCenter);
    heading->setColumnStretch(0, 3);
    heading->setColumnStretch(1, 2);
    // The recipe head, the editor, the foot and the versions stay hidden until choose() shows them
    // for a picked product.
    m_recipeHead->hide();

    // The product beside the recipe's name and yield where the width
    // allows.
    auto* head = new ResponsiveRow(kRsHeadSideBySideFrom);
    head->addWidget(new FormRow(QStringLiteral("المنتج"), m_product), 2, Qt::AlignTop);
    head->addWidget(m_recipeHead, 3, Qt::AlignTop);

    auto* linesBox = new QWidget;
    linesBox->setLayout(m_linesLayout);

    auto* divider = new QFrame;
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);

    auto* editor = new QVBoxLayout(m_editor);
    editor->setContentsMargins(0, 0, 0, 0);
    editor->setSpacing(ThemeSize::cardSpacing);
    editor->addWidget(m_loading);
    editor->addWidget(linesBox);
    editor->addWidget(divider);
    editor->addWidget(m_figures);
    m_editor->hide();

    auto* builder = new QWidget;
    auto* builderLayout = new QVBoxLayout(builder);
    builderLayout->setContentsMargins(0, 0, 0, 0);
    builderLayout->setSpacing(ThemeSize::cardSpacing);
    builderLayout->addWidget(m_consumption);
    builderLayout->addWidget(head);
    builderLayout->addWidget(m_editor);
    Card* builderCard = rsCard(QStringLiteral("منشئ الوصفة"), builder);

    m_versionsCard = rsCard(QStringLiteral("نسخ الوصفة"), m_versionsList);
    m_versionsCard->hide();

    // One pane scrolls: the builder with every ingredient, then the
    // versions. Nothing in it scrolls on its own, so a line shows whole
    // wherever the pane stands, as many at once as the window has room for.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(ThemeSize::cardSpacing);
    pageLayout->addWidget(builderCard);
    pageLayout->addWidget(m_versionsCard);
    m_page = new VerticalScroll(page);

    // The save first, and the button that adds an ingredient (under it in
    // a narrow window): under the pane, in view however many ingredients
    // there are.
    auto* foot = new FlowLayout(m_foot, ThemeSize::cardSpacing, ThemeSize::fieldSpacing);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->addWidget(m_save);
    foot->addWidget(m_addLine);
    m_foot->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeSize::cardSpacing);
    layout->addWidget(m_page, 1);
    layout->addWidget(m_foot);

    m_saving->addButton(m_save);
    connect(m_save, &QPushButton::clicked, this, [this] { m_saving->start([this] { return save(); }); });
    // The new line is scrolled into view after layout, since the pane may already extend past the
    // window.
    connect(m_addLine, &QPushButton::clicked, this, [this] { scrollIntoViewOnceLaidOut(addLine()); });
    connect(m_yield, &QLineEdit::textEdited, this, &RsRecipesTab::recalc);
    // Text that parses but falls outside the yield range is marked invalid. Text that does not
    // parse is left unmarked here and reads as yield 1.
    rsCheckAsTyped(yieldRow, m_yield, [](const QString& text) -> std::optional<QString> {
        const std::optional<double> typed = parseDecimal(text);
        return typed && !rsYieldInRange(*typed) ? std::optional(kRsInvalidNumberText) : std::nullopt;
    });
    connect(m_product, &QComboBox::activated, this,
            [this](int index) { choose(m_product->itemData(index).toString()); });

    rsFollowRows<LocalProduct>(context.providers, context.providers.products, this,
                               [this](const auto& rows) { showProducts(rows); });
    // Each line gets the new list and keeps its material only if it is still listed. The cost is
    // recomputed only while a product is shown.
    rsFollowRows<LocalRsMaterial>(context.providers, context.providers.rsMaterials, this, [this](const auto& rows) {
        m_materials = rows;
        for (RsRecipeLineRow* line : std::as_const(m_lines))
            line->setMaterials(m_materials);
        if (m_productId)
            recalc();
    });
    // Another tenant's service: its versions and its consumption runs.
    connect(&context.providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        // Only a change of the restaurant service cell matters. The work is deferred to the event
        // loop so that it runs after the cell change has been handled.
        if (cell != &m_context.providers.restaurantService)
            return;
        QTimer::singleShot(0, this, [this] {
            watchConsumption();
            if (m_productId)
                m_versions->setList(m_context.providers.restaurantService.read()->watchRecipeVersions(*m_productId));
        });
    });
    watchConsumption();
}

// The combo is rebuilt with its signals blocked. An index of -1 shows no product when the chosen
// one is no longer listed.
void RsRecipesTab::showProducts(const std::vector<LocalProduct>& products)
{
    m_products = products;
    const QSignalBlocker blocker(m_product);
    m_product->clear();
    for (const LocalProduct& product : products)
        m_product->addItem(product.name + QStringLiteral("  (") + rsMoney(product.price) + QLatin1Char(')'), product.id);
    // The chosen product shows only while it is listed.
    m_product->setCurrentIndex(m_productId ? m_product->findData(*m_productId) : -1);
    // A product's price may have changed, so the figures are redrawn with the stored cost.
    if (m_productId)
        m_figures->show(price(), m_cost, m_costRefused);
}

void RsRecipesTab::choose(const QString& productId)
{
    // Picked again, even the same product is read again. What was typed
    // belongs to the product shown before: it goes at once, so that no save
    // can store it under this one, neither while this one's recipe is read
    // nor when it cannot be read.
    m_productId = productId;
    clearLines();
    m_name->clear();
    m_yield->setText(QStringLiteral("1"));
    m_version.reset();
    m_cost.reset();
    m_costRefused = false;
    // Bumping the ticket makes any cost answer still pending for the old lines fail the check in
    // computeCost().
    ++m_costTicket; // an answer for the lines gone shows nowhere
    showTag();
    showCost();
    m_recipeHead->show();
    m_editor->show();
    m_foot->show();
    m_versionsCard->show();
    m_versions->setList(m_context.providers.restaurantService.read()->watchRecipeVersions(productId));
    // The pre-increment gives this load a ticket higher than every earlier one, so only this
    // load's result is shown.
    fireAndForget(load(productId, ++m_loadTicket), QStringLiteral("Recipe load"));
}

QCoro::Task<void> RsRecipesTab::load(QString productId, int ticket)
{
    // The widget can be destroyed while the awaits are pending; self becomes null then, and the
    // checks below stop before touching members.
    QPointer<RsRecipesTab> self(this);
    m_loading->show();
    std::optional<LocalRsRecipe> recipe;
    std::vector<LocalRsRecipeItem> items;
    bool failed = false;
    try {
        const std::shared_ptr<RestaurantService> service = m_context.providers.restaurantService.read();
        recipe = co_await service->recipeFor(productId);
        if (recipe)
            items = co_await service->recipeItems(recipe->id);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Recipe load failed:" << error.what();
        failed = true;
    }
    // Another product picked meanwhile: its own load shows.
    if (!self || ticket != m_loadTicket)
        co_return;
    m_loading->hide();
    if (failed) {
        // On failure the editor stays as choose() left it: no lines, an empty name and yield 1.
        rsSnack(m_context.snackBar, QStringLiteral("تعذر تحميل الوصفة"), true);
        co_return;
    }
    clearLines();
    // A product without a recipe starts as a new one, named after the product, with one empty
    // line.
    if (!recipe) {
        m_version.reset();
        QString name;
        for (const LocalProduct& product : m_products) {
            if (product.id == productId)
                name = product.name;
        }
        m_name->setText(name);
        m_yield->setText(QStringLiteral("1"));
        addLine();
    } else {
        m_version = recipe->versionNumber;
        m_name->setText(recipe->name);
        m_yield->setText(formatReal(recipe->yieldQuantity));
        for (const LocalRsRecipeItem& item : items)
            addLine()->load(item);
    }
    showTag();
    recalc();
}

RsRecipeLineRow* RsRecipesTab::addLine()
{
    auto* line = new RsRecipeLineRow;
    line->setMaterials(m_materials);
    line->showCost(m_cost);
    connect(line, &RsRecipeLineRow::changed, this, &RsRecipesTab::recalc);
    connect(line, &RsRecipeLineRow::removeClicked, this, [this, line] { removeLine(line); });
    m_lines.append(line);
    m_linesLayout->addWidget(line);
    return line;
}

void RsRecipesTab::removeLine(RsRecipeLineRow* line)
{
    // removeOne() returns false for a line already removed, so a repeated click does nothing.
    if (!m_lines.removeOne(line))
        return;
    m_linesLayout->removeWidget(line);
    line->hide();
    // deleteLater() is used because the line's own remove button is still inside its click signal;
    // deleting the line now would destroy the sender.
    line->deleteLater(); // its own button is being handled
    recalc();
}

void RsRecipesTab::clearLines()
{
    for (RsRecipeLineRow* line : std::as_const(m_lines)) {
        m_linesLayout->removeWidget(line);
        line->hide();
        line->deleteLater();
    }
    m_lines.clear();
}

std::vector<RsRecipeLineInput> RsRecipesTab::inputs() const
{
    std::vector<RsRecipeLineInput> lines;
    for (const RsRecipeLineRow* line : m_lines) {
        // Lines without a material, or with a quantity that is not above 0, are left out of both
        // the costing and the save.
        if (std::optional<RsRecipeLineInput> input = line->input())
            lines.push_back(std::move(*input));
    }
    return lines;
}

// Without a chosen product, or when it is not listed, the price is 0; the figures then show dashes
// for the percentages.
double RsRecipesTab::price() const
{
    for (const LocalProduct& product : m_products) {
        if (m_productId && product.id == *m_productId)
            return product.price;
    }
    return 0.0;
}

void RsRecipesTab::recalc()
{
    // Every change starts a computation; only the latest one's answer shows.
    fireAndForget(computeCost(++m_costTicket, inputs(), typedYield(m_yield)), QStringLiteral("Recipe cost"));
}

QCoro::Task<void> RsRecipesTab::computeCost(int ticket, std::vector<RsRecipeLineInput> lines, double yield)
{
    QPointer<RsRecipesTab> self(this);
    const std::shared_ptr<RestaurantService> service = m_context.providers.restaurantService.read();
    std::optional<RsRecipeCost> cost;
    bool refused = false;
    try {
        cost = co_await service->computeRecipeCost(std::move(lines), yield);
    } catch (const RsArgumentError&) {
        // A number it refuses, marked under its field: no cost rather than
        // one worked out from it, nor the cost of the lines typed before.
        refused = true;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Recipe cost failed:" << error.what();
    }
    // A plain failure keeps the previous figures. A refusal replaces them with no cost, so no
    // figure built on the refused number is shown.
    if (!self || ticket != m_costTicket || (!cost && !refused))
        co_return;
    m_cost = std::move(cost);
    m_costRefused = refused;
    showCost();
}

void RsRecipesTab::showCost()
{
    for (RsRecipeLineRow* line : std::as_const(m_lines))
        line->showCost(m_cost);
    m_figures->show(price(), m_cost, m_costRefused);
}

QCoro::Task<void> RsRecipesTab::save()
{
    if (!m_productId)
        co_return;
    // The lines are taken before any await, so edits made during the save do not change what is
    // stored.
    std::vector<RsRecipeLineInput> lines = inputs();
    if (lines.empty()) {
        rsSnack(m_context.snackBar, QStringLiteral("أضف مكوناً واحداً على الأقل بكمية صحيحة"), true);
        co_return;
    }
    QPointer<RsRecipesTab> self(this);
    const QString productId = *m_productId;
    const QString typedName = m_name->text().trimmed();
    // An empty or blank name is saved under a default name.
    const QString name = typedName.isEmpty() ? QStringLiteral("وصفة") : typedName;
    const double yield = typedYield(m_yield);
    const std::optional<QString> userId = rsUserId(m_context.providers);
    // Shared so that the operation can fill it in and this coroutine can read it after the await,
    // wherever the operation runs.
    auto found = std::make_shared<std::optional<LocalRsRecipe>>();
    RsOperation saving = [lines = std::move(lines), name, productId, userId, yield,
                          found](RestaurantService& service) -> QCoro::Task<void> {
        co_await service.saveRecipe(lines, name, productId, userId, yield);
        *found = co_await service.recipeFor(productId);
    };
    auto saved = rsAttempt(m_context, std::move(saving));
    const bool ok = co_await std::move(saved);
    if (!ok || !self)
        co_return;
    // When the recipe cannot be read back after saving, the message reports version 1.
    const qint64 version = *found ? (*found)->versionNumber : 1;
    // The tag is updated only while the saved product is still the one shown; a product picked
    // since keeps its own tag.
    if (m_productId == productId) {
        m_version = *found ? std::optional((*found)->versionNumber) : std::nullopt;
        showTag();
    }
    rsSnack(m_context.snackBar, QStringLiteral("تم حفظ الوصفة (نسخة %1)").arg(version));
}

void RsRecipesTab::showTag()
{
    m_tag->setText(m_version ? QStringLiteral("نسخة %1").arg(*m_version) : QStringLiteral("جديدة"));
}

void RsRecipesTab::watchConsumption()
{
    std::shared_ptr<RsConsumptionProgress> progress = m_context.providers.restaurantService.read()->consumptionProgress();
    // The same progress object means nothing to rewire. Otherwise the old object's connections to
    // this tab are dropped first, so its signals no longer reach this tab.
    if (progress == m_progress)
        return;
    if (m_progress)
        disconnect(m_progress.get(), nullptr, this, nullptr);
    m_progress = std::move(progress);
    if (m_progress) {
        connect(m_progress.get(), &RsConsumptionProgress::changed, this, &RsRecipesTab::showConsumption);
        connect(m_progress.get(), &RsConsumptionProgress::finished, this, [this](bool ok, const QString&) {
            showConsumption();
            if (!ok)
                rsSnack(m_context.snackBar, QStringLiteral("تعذر احتساب استهلاك المبيعات السابقة"), true);
        });
    }
    showConsumption();
}

void RsRecipesTab::showConsumption()
{
    // Without a progress object the default state is used, which hides the consumption panel.
    const RsConsumptionState state = m_progress ? m_progress->state() : RsConsumptionState{};
    m_consumption->setVisible(state.running);
    if (!state.running)
        return;
    m_consumptionText->setText(QStringLiteral("جارٍ احتساب استهلاك المبيعات السابقة: %1 من %2")
                                   .arg(state.done)
                                   .arg(state.total));
    // A run that has not counted its lines yet turns without a figure.
    m_consumptionBar->setRange(0, state.total > 0 ? 1000 : 0);
    m_consumptionBar->setValue(state.total > 0 ? int(state.done * 1000 / state.total) : 0);
}

} // namespace norvelle
