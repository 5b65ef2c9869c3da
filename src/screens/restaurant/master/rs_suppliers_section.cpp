/*
 * Lists the tenant's active suppliers in a live table that the suppliers provider keeps up to
 * date. The card holds an add button, and each row has edit and switch-off buttons. All three
 * actions start through one RsOneAtATime runner, which the add button also joins. edit() runs the
 * supplier dialog and saves what it returns; deactivate() asks for confirmation first. Both pass
 * the service call to rsAttempt and check through a QPointer, after each wait, that the section
 * still exists.
 */
#include "screens/restaurant/master/rs_suppliers_section.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/master/rs_supplier_dialog.h"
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

// A text the supplier may lack: "-" when absent, as it stands otherwise.
std::function<QString(const LocalRsSupplier&)> supplierText(std::optional<QString> LocalRsSupplier::*text)
{
    // The member pointer is copied into the lambda. An absent text shows as "-", and a present one
    // shows as it is, even when it is empty.
    return [text](const LocalRsSupplier& s) { return (s.*text).value_or(QStringLiteral("-")); };
}

} // namespace

// The fifth column has no header and no text; it is where the row buttons go, so its index must
// stay equal to kActionColumn (4).
RsSuppliersSection::RsSuppliersSection(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_model(new LiveTableModel<LocalRsSupplier>(
          {
              {QStringLiteral("الاسم"), [](const LocalRsSupplier& s) { return s.name; }, {},
               Qt::AlignVCenter | Qt::AlignLeading, true},
              {QStringLiteral("الهاتف"), supplierText(&LocalRsSupplier::phone)},
              {QStringLiteral("البريد"), supplierText(&LocalRsSupplier::email)},
              {QStringLiteral("العنوان"), supplierText(&LocalRsSupplier::address)},
              {QString(), {}},
          },
          this)),
      m_list(new LiveListView(m_model, kRsNoData)),
      m_add(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::background)),
                               QStringLiteral("مورد جديد"))),
      m_operations(new RsOneAtATime(this))
{
    // This text is shown when the suppliers cannot be loaded.
    m_list->stateView()->setFailureText(QStringLiteral("تعذر التحميل"));
    // Long names and addresses give way before a row's buttons leave the card.
    m_list->setYieldingColumns({0, 2, 3});
    // Each row's buttons capture a copy of that row's supplier, taken when the buttons are made.
    m_list->setCellWidgets(kActionColumn, [this](int row) {
        const LocalRsSupplier supplier = m_model->rowAt(row);
        return makeEditDeleteButtons(
            [this, supplier] { m_operations->start([this, supplier] { return edit(supplier); }); },
            [this, supplier] { m_operations->start([this, supplier] { return deactivate(supplier); }); });
    });
    m_operations->addButton(m_add);
    // With no supplier, the dialog opens empty and saves a new one.
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_operations->start([this] { return edit(std::nullopt); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rsCard(QStringLiteral("الموردون"), m_list, {m_add}));
    // A short list leaves the room under it empty; a long one takes it all.
    layout->addStretch(1);
    m_model->follow(context.providers.scope, context.providers.rsSuppliers);
}

QCoro::Task<void> RsSuppliersSection::edit(std::optional<LocalRsSupplier> supplier)
{
    QPointer<RsSuppliersSection> self(this);
    auto asked = RsSupplierDialog::ask(this, supplier);
    const std::optional<RsSupplierInput> input = co_await std::move(asked);
    // A cancelled dialog, or a section gone meanwhile, saves nothing.
    if (!self || !input)
        co_return;
    // The returned input is copied into the operation, so the operation does not depend on this
    // coroutine's frame.
    RsOperation save = [input = *input](RestaurantService& service) { return service.saveSupplier(input); };
    auto saved = rsAttempt(m_context, std::move(save));
    co_await std::move(saved);
}

QCoro::Task<void> RsSuppliersSection::deactivate(LocalRsSupplier supplier)
{
    QPointer<RsSuppliersSection> self(this);
    ConfirmOptions question;
    question.title = QStringLiteral("إيقاف مورد");
    question.text = QStringLiteral("هل تريد إيقاف المورد \"%1\"؟ لن يظهر في القوائم بعد الآن، وتبقى مشترياته كما هي.")
                        .arg(supplier.name);
    question.confirmText = QStringLiteral("إيقاف");
    question.destructive = true;
    const bool confirmed = co_await ConfirmDialog::ask(this, question);
    // If the question is declined, or the section went away while it was open, nothing is switched
    // off.
    if (!self || !confirmed)
        co_return;
    // Only the id goes into the operation; the rest of the row is not needed to switch it off.
    RsOperation off = [id = supplier.id](RestaurantService& service) { return service.deactivateSupplier(id); };
    auto done = rsAttempt(m_context, std::move(off));
    co_await std::move(done);
}

} // namespace norvelle
