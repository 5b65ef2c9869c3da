/*
 * Shows the two stock settings as drop-downs and stores a choice through the restaurant service
 * the moment it is picked. Each item carries the service's stored value as its data, and a pick
 * sends that value to store(). store() disables that box for the attempt and then re-reads both
 * settings with showStored(). The constructor ends with showStored(), so the boxes open on what
 * the service holds rather than on their first item.
 */
#include "screens/restaurant/master/rs_settings_section.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_operation.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/form_row.h"
#include "ui/plain_label.h"
#include "util/fire_and_forget.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Each item shows its label and carries the stored value as item data, which store() and
// findData() read back.
QComboBox* settingBox(std::initializer_list<std::pair<const char*, QString>> choices)
{
    auto* box = new QComboBox;
    for (const auto& [label, value] : choices)
        box->addItem(QString::fromUtf8(label), value);
    // The box is sized for 8 characters rather than for its longest label.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

} // namespace

RsSettingsSection::RsSettingsSection(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_costing(settingBox({{"المتوسط المرجّح (Weighted Average)", RestaurantService::costingWeightedAverage},
                            {"الوارد أولاً صادر أولاً (FIFO)", RestaurantService::costingFifo}})),
      m_policy(settingBox({{"منع البيع", RestaurantService::policyBlock},
                           {"تحذير فقط", RestaurantService::policyWarn},
                           {"السماح بالمخزون السالب", RestaurantService::policyAllow}})),
      m_note(wrappedLabel(QStringLiteral("تُطبَّق طريقة التقييم على كل التقارير والحركات الجديدة بشكل موحّد. "
                                         "التكاليف التاريخية المسجّلة على الحركات لا تتغيّر."),
                          ThemeRole::mutedText))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);
    column->addWidget(new FormRow(QStringLiteral("طريقة تقييم المخزون"), m_costing));
    column->addWidget(new FormRow(QStringLiteral("عند عدم كفاية المخزون أثناء البيع"), m_policy));
    column->addWidget(m_note);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rsCard(QStringLiteral("إعدادات المخزون والتكلفة"), content));

    // activated comes only from a user's pick, so the setCurrentIndex calls in showStored() never
    // store anything back.
    const auto choose = [this](Setting setting, QComboBox* box) {
        connect(box, &QComboBox::activated, this, [this, setting, box](int index) {
            fireAndForget(store(setting, box->itemData(index).toString()), QStringLiteral("Stock setting error"));
        });
    };
    choose(Setting::Costing, m_costing);
    choose(Setting::Policy, m_policy);
    showStored();
}

void RsSettingsSection::showStored()
{
    const std::shared_ptr<RestaurantService> service = m_context.providers.restaurantService.read();
    // Any stored method but FIFO costs by the weighted average, and shows so.
    m_costing->setCurrentIndex(service->costingMethod() == RestaurantService::costingFifo ? 1 : 0);
    // A stored policy that matches none of the three values gives -1 from findData(), and the box
    // then shows no item.
    m_policy->setCurrentIndex(m_policy->findData(service->stockPolicy()));
}

QCoro::Task<void> RsSettingsSection::store(Setting setting, QString value)
{
    QPointer<RsSettingsSection> self(this);
    QComboBox* box = setting == Setting::Costing ? m_costing : m_policy;
    // The box stays disabled until the attempt ends, so a second pick on it cannot start while the
    // first is being stored.
    box->setEnabled(false);
    RsOperation change = [setting, value](RestaurantService& service) {
        return setting == Setting::Costing ? service.setCostingMethod(value) : service.setStockPolicy(value);
    };
    auto changing = rsAttempt(m_context, std::move(change));
    co_await std::move(changing);
    // The section may be gone once the attempt ends; the box and showStored() are touched only
    // while it lives.
    if (!self)
        co_return;
    box->setEnabled(true);
    // The attempt's outcome is not inspected: both boxes are reset from the service either way,
    // and that is how a refused change falls back to the stored value.
    showStored();
}

} // namespace norvelle
