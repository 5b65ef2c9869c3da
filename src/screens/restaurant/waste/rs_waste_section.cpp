/*
 * Builds the operational-waste form and its log, and posts a waste record through the restaurant
 * service. Two live models feed it. m_materials follows the materials cell and both names each log
 * row and sets the unit choices. m_rows holds the service's waste list, and whenever its state
 * changes it is redrawn into a table. offerUnits keeps the unit box in step with the chosen
 * material, and showLog rebuilds the log table from both models. record checks the form, scales
 * the typed quantity by the unit's factor and hands the post to rsAttempt, started through
 * m_operations, which also holds the record button.
 */
#include "screens/restaurant/waste/rs_waste_section.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_codes.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "screens/restaurant/common/rs_material_list.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/rs_units.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/form_row.h"
#include "ui/icon_text_button.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/panes.h"
#include "ui/responsive.h"
#include "ui/responsive_row.h"
#include "ui/state_view.h"
#include "util/bidi_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

// Both fields get equal stretch, so neither takes more room than the other while they share a
// line.
ResponsiveRow* wasteFieldPair(QWidget* first, QWidget* second)
{
    auto* row = new ResponsiveRow(Responsive::formFieldsOneLineFrom);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
}

} // namespace

// The unit starts as kilograms. offerUnits replaces it with the first offered unit whenever the
// chosen material's units do not include it.
RsWasteSection::RsWasteSection(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_materials(new LiveTableModel<LocalRsMaterial>({}, this)),
      m_rows(rsServiceRows<LocalRsWasteData>(context.providers, this,
                                         [](RestaurantService& service) { return service.watchWaste(); })),
      m_material(new RsMaterialDropdown(context.providers, false)),
      m_warehouse(new RsWarehouseDropdown(context.providers, QStringLiteral("المخزن"), false)),
      m_reason(new QComboBox),
      m_quantity(new NumberField),
      m_unit(new QComboBox),
      m_notes(new QLineEdit),
      m_record(new IconTextButton(paintedIcon(IconGlyph::Check, QColor::fromRgba(AppColors::background)),
                                  QStringLiteral("تسجيل الهدر"))),
      m_log(new QWidget),
      m_logLayout(new QVBoxLayout(m_log)),
      m_logState(new StateView(m_log)),
      m_operations(new RsOneAtATime(this)),
      m_unitCode(RsUnits::kilograms)
{
    // Each reason's code is kept as the item's data, which record reads back with currentData;
    // only the label is shown.
    for (const RsCode& reason : rsWasteReasons())
        m_reason->addItem(reason.label, reason.code);
    m_reason->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_reason->setMinimumContentsLength(8);
    m_unit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_unit->setAccessibleName(QStringLiteral("وحدة الإدخال"));
    m_logLayout->setContentsMargins(0, 0, 0, 0);
    m_logState->setFailureText(QStringLiteral("تعذر تحميل سجل الهدر"));
    m_operations->addButton(m_record);

    auto* quantity = new QWidget;
    auto* quantityLayout = new QHBoxLayout(quantity);
    quantityLayout->setContentsMargins(0, 0, 0, 0);
    quantityLayout->addWidget(new FormRow(QStringLiteral("الكمية"), m_quantity), 1);
    quantityLayout->addWidget(m_unit, 0, Qt::AlignBottom);

    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(ThemeSize::cardSpacing);
    formLayout->addWidget(m_material);
    formLayout->addWidget(wasteFieldPair(m_warehouse, new FormRow(QStringLiteral("السبب"), m_reason)));
    formLayout->addWidget(wasteFieldPair(quantity, new FormRow(QStringLiteral("ملاحظات"), m_notes)));
    formLayout->addWidget(m_record, 0, Qt::AlignLeading);

    // The form beside the log (above it on a narrow page), scrolling in its
    // own area; the log scrolls within itself, however long it grows.
    auto* panes = new Panes(Responsive::panelsSideBySideFrom);
    panes->addScrollingPart(rsCard(QStringLiteral("تسجيل هدر تشغيلي (يخفّض المخزون ويظهر منفصلاً في التقارير)"), form));
    panes->addPart(rsCard(QStringLiteral("سجل الهدر"), m_logState));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panes);

    connect(m_material, &RsListDropdown::changed, this, &RsWasteSection::offerUnits);
    // Only a user's pick emits activated, so m_unitCode remembers what the user chose and not the
    // index offerUnits sets when it refills the box.
    connect(m_unit, &QComboBox::activated, this, [this](int index) { m_unitCode = m_unit->itemText(index); });
    connect(m_record, &QPushButton::clicked, this, [this] { m_operations->start([this] { return record(); }); });
    // The log names its materials, and the units follow the chosen one.
    connect(m_materials, &LiveTableModelBase::stateChanged, this, [this] {
        offerUnits();
        showLog();
    });
    connect(m_rows, &LiveTableModelBase::stateChanged, this, &RsWasteSection::showLog);
    // The connections above are made before follow starts tracking the rsMaterials cell, so no
    // state change it reports is missed.
    m_materials->follow(context.providers.scope, context.providers.rsMaterials);
    // These also run once directly, so the unit box and the log are filled before either model
    // reports a change.
    offerUnits();
    showLog();
}

void RsWasteSection::offerUnits()
{
    // Example: with m_unitCode kilograms and a material whose unitsFor list lacks it, m_unitCode
    // becomes that list's first entry. With no material chosen, a chosen id not in m_materials, or
    // an empty list, the entry units are offered instead.
    const std::optional<QString> chosen = m_material->chosenId();
    const LocalRsMaterial* material = chosen ? rsFindMaterial(m_materials->rows(), *chosen) : nullptr;
    QStringList units = material ? RsUnits::unitsFor(material->baseUnit) : QStringList();
    if (units.isEmpty())
        units = RsUnits::entryUnits();
    if (!units.contains(m_unitCode))
        m_unitCode = units.first();
    // The blocker keeps the clear and refill from emitting the box's signals while its items are
    // replaced.
    const QSignalBlocker quiet(m_unit);
    m_unit->clear();
    m_unit->addItems(units);
    // By now m_unitCode is always one of units, so indexOf finds it.
    m_unit->setCurrentIndex(int(units.indexOf(m_unitCode)));
}

void RsWasteSection::showLog()
{
    // Loading and Error hand the area to the state view and return before m_logTable is touched,
    // so the previous table stays as it was.
    if (m_rows->state() == LiveTableModelBase::State::Loading) {
        m_logState->showLoading();
        return;
    }
    if (m_rows->state() == LiveTableModelBase::State::Error) {
        m_logState->showError(m_rows->error());
        return;
    }
    std::vector<std::vector<RsCell>> cells;
    cells.reserve(m_rows->rows().size());
    for (const LocalRsWasteData& waste : m_rows->rows()) {
        // Each row's material is looked up in the current materials list, which is why a materials
        // change also redraws the log.
        const LocalRsMaterial* material = rsFindMaterial(m_materials->rows(), waste.materialId);
        cells.push_back({
            // Day and time kept left to right, as they are written.
            RsCell(isolateLeftToRight(waste.wasteDate.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))),
            // A material switched off since is no longer named.
            RsCell(material ? material->name : QStringLiteral("؟")),
            RsCell(rsQuantity(material ? material->baseUnit : RsUnits::grams, waste.quantity)),
            RsCell(rsCodeLabel(rsWasteReasons(), waste.reason)),
            RsCell(rsMoney(waste.cost), TextTone::Error),
        });
    }
    // A fresh table is built on every call rather than updated in place.
    QWidget* table = rsTable({QStringLiteral("التاريخ"), QStringLiteral("المادة"), QStringLiteral("الكمية"),
                              QStringLiteral("السبب"), QStringLiteral("التكلفة")},
                             cells, std::nullopt, {1});
    // The old table leaves the layout and is hidden at once, but deleteLater defers its deletion
    // to the event loop, so nothing still using it in this pass sees it vanish.
    if (m_logTable) {
        m_logLayout->removeWidget(m_logTable);
        m_logTable->hide();
        m_logTable->deleteLater();
    }
    m_logTable = table;
    m_logLayout->addWidget(m_logTable);
    m_logState->showContent();
}

QCoro::Task<void> RsWasteSection::record()
{
    // record suspends at each co_await. The QPointer tells afterwards whether the section was
    // destroyed meanwhile, and if so its fields are not touched.
    QPointer<RsWasteSection> self(this);
    const std::optional<QString> materialId = m_material->chosenId();
    // A chosen id must also be found among the loaded materials, so a choice made before they
    // load, or one since removed, is refused.
    const bool listed = materialId && rsFindMaterial(m_materials->rows(), *materialId);
    // Example: typing 2 with a unit whose factor is 1000 gives a quantity of 2000. An empty field
    // reads as 0 and is refused below.
    const double typed = m_quantity->value().value_or(0.0);
    const double quantity = typed * RsUnits::factor(m_unitCode);
    // Nothing below or at zero, and nothing beyond any number (a huge count
    // of kilograms), reaches the stock.
    if (!listed || !(typed > 0) || !std::isfinite(quantity)) {
        rsSnack(m_context.snackBar, QStringLiteral("اختر المادة وأدخل كمية صحيحة"), true);
        co_return;
    }
    const QString notes = m_notes->text().trimmed();
    // The form's values are captured by value now, so edits made while the post runs do not change
    // what is sent; blank notes go as nullopt.
    RsOperation post = [materialId = *materialId, notes = notes.isEmpty() ? std::nullopt : std::optional(notes),
                        reason = m_reason->currentData().toString(), userId = rsUserId(m_context.providers),
                        warehouseId = m_warehouse->chosenId(),
                        quantity](RestaurantService& service) -> QCoro::Task<void> {
        QString warehouse;
        if (warehouseId) {
            warehouse = *warehouseId;
        } else {
            // With no warehouse chosen, the service is asked for its default warehouse only when
            // the post runs.
            auto finding = service.defaultWarehouseId();
            warehouse = co_await std::move(finding);
        }
        co_await service.recordWaste(materialId, notes, reason, userId, warehouse, quantity);
    };
    auto attempt = rsAttempt(m_context, std::move(post));
    const bool recorded = co_await std::move(attempt);
    // Only the quantity and notes are cleared after a success, so material, warehouse, reason and
    // unit stay chosen for the next entry. On failure everything typed stays for another try.
    if (!self || !recorded)
        co_return;
    m_quantity->clear();
    m_notes->clear();
    rsSnack(m_context.snackBar, QStringLiteral("تم تسجيل الهدر وخصمه من المخزون"));
}

} // namespace norvelle
