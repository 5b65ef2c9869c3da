#include "screens/restaurant/master/rs_materials_section.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/master/rs_material_dialog.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/confirm_dialog.h"
#include "ui/icon_text_button.h"
#include "ui/live_list_view.h"
#include "ui/painted_icon.h"
#include "ui/row_actions.h"
#include "ui/state_view.h"

#include <QPointer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// The cost of one base unit as the list shows it.
QString unitCostText(const LocalRsMaterial& m)
{
    return m.averageCost ? rsLeftToRight(QString::number(*m.averageCost, 'f', 4)) : QStringLiteral("غير معروفة");
}

std::vector<TableColumn<LocalRsMaterial>> materialColumns()
{
    return {
        {QStringLiteral("المادة"), [](const LocalRsMaterial& m) { return m.name; }, {},
         Qt::AlignVCenter | Qt::AlignLeading, true},
        {QStringLiteral("الوحدة"), [](const LocalRsMaterial& m) { return m.baseUnit; }},
        {QStringLiteral("العبوة"), [](const LocalRsMaterial& m) { return rsQuantity(m.baseUnit, m.packageQuantity); }},
        {QStringLiteral("سعر العبوة"), [](const LocalRsMaterial& m) { return rsLeftToRight(rsMoney(m.packagePrice)); }},
        {QStringLiteral("تكلفة الوحدة"), unitCostText,
         // Nothing to cost it by at all: the stock reports would miss it.
         [](const LocalRsMaterial& m) {
             return !m.averageCost && !m.packagePrice ? TextTone::Warning : TextTone::Normal;
         }},
        {QStringLiteral("حد أدنى"), [](const LocalRsMaterial& m) { return rsQuantity(m.baseUnit, m.minimumStock); }},
        {QString(), {}},
    };
}

} // namespace

RsMaterialsSection::RsMaterialsSection(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(new LiveTableModel<LocalRsMaterial>(materialColumns(), this)),
      m_list(new LiveListView(m_model, kRsNoData)),
      m_add(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                               QStringLiteral("مادة جديدة"))),
      m_operations(new RsOneAtATime(this))
{
    m_list->stateView()->setFailureText(QStringLiteral("تعذر تحميل المواد"));
    // A long name gives way before the costs and a row's buttons leave the card.
    m_list->setYieldingColumns({0});
    m_list->setCellWidgets(kActionColumn, [this](int row) {
        const LocalRsMaterial material = m_model->rowAt(row);
        return makeEditDeleteButtons(
            [this, material] { m_operations->start([this, material] { return edit(material); }); },
            [this, material] { m_operations->start([this, material] { return deactivate(material); }); });
    });
    m_operations->addButton(m_add);
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_operations->start([this] { return edit(std::nullopt); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rsCard(QStringLiteral("المواد الخام"), m_list, {m_add}));
    // A short list leaves the room under it empty; a long one takes it all.
    layout->addStretch(1);
    m_model->follow(context.providers.scope, context.providers.rsMaterials);
    // The material dialog offers the suppliers listed when it opens: start
    // listing them now, so that the first dialog has them too.
    context.providers.rsSuppliers.read();
}

QCoro::Task<void> RsMaterialsSection::edit(std::optional<LocalRsMaterial> material)
{
    QPointer<RsMaterialsSection> self(this);
    // The suppliers of this moment: a change while the dialog is open does not reach it.
    auto asked = RsMaterialDialog::ask(this, material, rowsOf(m_context.providers.rsSuppliers.read()));
    const std::optional<RsMaterialInput> input = co_await std::move(asked);
    if (!self || !input)
        co_return;
    const std::optional<QString> userId = rsUserId(m_context.providers);
    RsOperation save = [input = *input, userId](RestaurantService& service) -> QCoro::Task<void> {
        co_await service.saveMaterial(input, userId);
    };
    auto saved = rsAttempt(m_context, std::move(save));
    co_await std::move(saved);
}

QCoro::Task<void> RsMaterialsSection::deactivate(LocalRsMaterial material)
{
    QPointer<RsMaterialsSection> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("إيقاف مادة");
    question.text = QStringLiteral("هل تريد إيقاف المادة \"%1\"؟ لن تظهر في القوائم بعد الآن، وتبقى حركاتها ووصفاتها.")
                        .arg(material.name);
    question.confirmText = QStringLiteral("إيقاف");
    question.destructive = true;
    const bool confirmed = co_await ConfirmDialog::ask(this, question);
    if (!self || !confirmed)
        co_return;
    RsOperation off = [id = material.id](RestaurantService& service) { return service.deactivateMaterial(id); };
    auto done = rsAttempt(m_context, std::move(off));
    co_await std::move(done);
}

} // namespace norvelle
