/*
 * Shows the tenant's warehouses as a column of line widgets rather than a table. A one-column
 * LiveTableModel follows the warehouses provider, and each stateChanged runs showLines().
 * showLines() shows loading or the error through the StateView; otherwise it keeps line widgets
 * keyed by warehouse id through KeyedRows and fills each one from its row. The add button asks for
 * a name and passes it to the service through the one-at-a-time runner. No line offers an edit or
 * a removal.
 */
#include "screens/restaurant/master/rs_warehouses_section.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/elided_label.h"
#include "ui/icon_text_button.h"
#include "ui/input_dialog.h"
#include "ui/keyed_rows.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/state_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace norvelle {

namespace {

const QString kRsWarehouseNameLabel = QStringLiteral("اسم المخزن (مثل: المطبخ، الفرع 1)");

// Asks for a new warehouse's name; none when cancelled, or when only blanks were typed.
QCoro::Task<std::optional<QString>> askWarehouseName(QWidget* parent)
{
    InputOptions options;
    options.title = QStringLiteral("مخزن جديد");
    options.label = kRsWarehouseNameLabel;
    options.confirmText = QStringLiteral("إضافة");
    options.dismissal = AppDialog::Dismissal::OutsideTapOrEsc;
    const std::optional<QString> typed = co_await InputDialog::askText(parent, options);
    // Blanks alone count as a cancel; otherwise the text goes on as typed, surrounding blanks
    // included.
    if (!typed || typed->trimmed().isEmpty())
        co_return std::nullopt;
    co_return typed;
}

} // namespace

// The model's single column only gives it rows; those rows feed the lines, not a table view.
RsWarehousesSection::RsWarehousesSection(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(new LiveTableModel<LocalRsWarehouse>({{QString(), [](const LocalRsWarehouse& w) { return w.name; }}}, this)),
      m_lines(new QWidget),
      m_linesLayout(new QVBoxLayout(m_lines)),
      m_state(new StateView(m_lines)),
      m_shown(std::make_unique<KeyedRows>(m_linesLayout)),
      m_add(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                               QStringLiteral("مخزن جديد"))),
      m_operations(new RsOneAtATime(this))
{
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    // There is no spacing here: each line's own 4-pixel top and bottom margins make the gap.
    m_linesLayout->setSpacing(0);
    m_state->setFailureText(QStringLiteral("تعذر التحميل"));
    m_operations->addButton(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { m_operations->start([this] { return add(); }); });
    // This is connected before the model starts following below, so no state change it makes is
    // missed.
    connect(m_model, &LiveTableModelBase::stateChanged, this, &RsWarehousesSection::showLines);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rsCard(QStringLiteral("المخازن / المواقع"), m_state, {m_add}));
    m_model->follow(context.providers.scope, context.providers.rsWarehouses);
}

// The destructor is defined here, where KeyedRows is a complete type, because the unique_ptr's
// deleter needs that.
RsWarehousesSection::~RsWarehousesSection() = default;

QWidget* RsWarehousesSection::line(int row) const
{
    // A row outside the shown lines gives null.
    return row >= 0 && row < m_shown->count() ? m_shown->row(row) : nullptr;
}

void RsWarehousesSection::showLines()
{
    // Loading and Error return without touching m_shown, so the lines keep what they last held.
    switch (m_model->state()) {
    case LiveTableModelBase::State::Loading:
        m_state->showLoading();
        return;
    case LiveTableModelBase::State::Error:
        m_state->showError(m_model->error());
        return;
    case LiveTableModelBase::State::Ready:
        break;
    }
    // A warehouse's line stays while the list changes, where a reader may sit.
    QStringList ids;
    // The ids are listed in the model's order, one per row.
    for (const LocalRsWarehouse& warehouse : m_model->rows())
        ids.append(warehouse.id);
    // makeLine() builds the widget for an id; showLine() fills a line from the model row at that
    // place.
    m_shown->show(
        ids, [](int) { return makeLine(); },
        [this](QWidget* line, int row) { showLine(line, m_model->rowAt(row)); });
    m_state->showContent();
}

QWidget* RsWarehousesSection::makeLine()
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    // showLine() finds these children by the object names "name" and "default", so renaming one
    // here breaks the lookup there.
    auto* name = new ElidedLabel;
    name->setObjectName(QStringLiteral("name"));
    name->setProperty(ThemeProperty::role, ThemeRole::strongText);
    // With stretch 1, the name takes the spare width and elides, while the tag keeps its size.
    layout->addWidget(name, 1);
    QLabel* tag = plainLabel(QStringLiteral("افتراضي - تُخصم منه المبيعات"), ThemeRole::successText);
    tag->setObjectName(QStringLiteral("default"));
    layout->addWidget(tag);
    return line;
}

void RsWarehousesSection::showLine(QWidget* line, const LocalRsWarehouse& warehouse)
{
    auto* name = line->findChild<ElidedLabel*>(QStringLiteral("name"));
    // The text is set only when it differs, so an unchanged line is left as it is.
    if (name->fullText() != warehouse.name)
        name->setFullText(warehouse.name);
    // The tag shows on the default warehouse only.
    line->findChild<QLabel*>(QStringLiteral("default"))->setVisible(warehouse.isDefault);
}

QCoro::Task<void> RsWarehousesSection::add()
{
    QPointer<RsWarehousesSection> self(this);
    auto asked = askWarehouseName(this);
    const std::optional<QString> name = co_await std::move(asked);
    // If the prompt was cancelled, only blanks were typed or the section went away meanwhile,
    // nothing is added.
    if (!self || !name)
        co_return;
    // The name is copied into the operation, which outlives this frame's wait.
    RsOperation addition = [name = *name](RestaurantService& service) { return service.addWarehouse(name); };
    auto added = rsAttempt(m_context, std::move(addition));
    co_await std::move(added);
}

} // namespace norvelle
