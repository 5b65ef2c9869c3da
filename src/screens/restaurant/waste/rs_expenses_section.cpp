/*
 * Records and lists operating expenses. The log comes from a live model of the service's watched
 * expenses. It is rebuilt as a new table whenever the model's state changes, each posted row
 * getting its own void button. Recording and voiding are both started through m_operations, which
 * is also given the record button and every void button. Both post through rsAttempt with the
 * signed-in user's id. After a change, the log shows the new state once the model reports it.
 */
#include "screens/restaurant/waste/rs_expenses_section.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_codes.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/common/rs_table.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/form_row.h"
#include "ui/icon_button.h"
#include "ui/icon_text_button.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/panes.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/responsive_row.h"
#include "ui/state_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace norvelle {

namespace {

// Only this exact status marks a row as voided; any other status is shown as posted.
const QString kRsExpenseVoided = QStringLiteral("voided");

} // namespace

RsExpensesSection::RsExpensesSection(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_rows(rsServiceRows<LocalRsExpense>(context.providers, this,
                                       [](RestaurantService& service) { return service.watchExpenses(); })),
      m_category(new QComboBox),
      m_amount(new NumberField),
      m_description(new QLineEdit),
      m_record(new IconTextButton(paintedIcon(IconGlyph::Check, QColor::fromRgba(AppColors::background)),
                                  QStringLiteral("تسجيل المصروف"))),
      m_log(new QWidget),
      m_logLayout(new QVBoxLayout(m_log)),
      m_logState(new StateView(m_log)),
      m_operations(new RsOneAtATime(this))
{
    // Each item's data is the category code that record() sends; the label is only what is shown.
    for (const RsCode& category : rsExpenseCategories())
        m_category->addItem(category.label, category.code);
    m_category->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_category->setMinimumContentsLength(8);
    m_logLayout->setContentsMargins(0, 0, 0, 0);
    m_logState->setFailureText(QStringLiteral("تعذر تحميل سجل المصروفات"));
    m_operations->addButton(m_record);

    auto* pair = new ResponsiveRow(Responsive::formFieldsOneLineFrom);
    pair->addWidget(new FormRow(QStringLiteral("الفئة"), m_category), 1);
    pair->addWidget(new FormRow(QStringLiteral("المبلغ"), m_amount), 1);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(ThemeSize::cardSpacing);
    formLayout->addWidget(pair);
    formLayout->addWidget(new FormRow(QStringLiteral("الوصف"), m_description));
    formLayout->addWidget(m_record, 0, Qt::AlignLeading);

    // The form beside the log (above it on a narrow page), scrolling in its
    // own area; the log scrolls within itself, however long it grows.
    auto* panes = new Panes(Responsive::panelsSideBySideFrom);
    panes->addScrollingPart(rsCard(QStringLiteral("مصروف تشغيلي جديد"), form));
    panes->addPart(rsCard(QStringLiteral("سجل المصروفات"), m_logState));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panes);

    // record() is not called directly but handed to m_operations as the work to start.
    connect(m_record, &QPushButton::clicked, this, [this] { m_operations->start([this] { return record(); }); });
    connect(m_rows, &LiveTableModelBase::stateChanged, this, &RsExpensesSection::showLog);
    showLog();
}

QToolButton* RsExpensesSection::makeVoidButton(const QString& expenseId)
{
    QToolButton* button = makeIconButton(IconGlyph::Close, QStringLiteral("إلغاء"));
    button->setIcon(paintedIcon(IconGlyph::Close, QColor::fromRgba(AppColors::error)));
    // Every rebuild makes new void buttons, and each one is added to m_operations just as the
    // record button is.
    m_operations->addButton(button);
    connect(button, &QToolButton::clicked, this,
            [this, expenseId] { m_operations->start([this, expenseId] { return voidExpense(expenseId); }); });
    return button;
}

void RsExpensesSection::showLog()
{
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
    for (const LocalRsExpense& expense : m_rows->rows()) {
        const bool voided = expense.status == kRsExpenseVoided;
        QLabel* amount = plainLabel(rsLeftToRight(rsMoney(expense.amount)), ThemeRole::strongText);
        // A missing or blank description shows as "-".
        const QString description = expense.description.value_or(QString()).trimmed();
        cells.push_back({
            RsCell(rsDate(expense.expenseDate)),
            RsCell(rsCodeLabel(rsExpenseCategories(), expense.category)),
            RsCell(amount),
            RsCell(description.isEmpty() ? QStringLiteral("-") : description),
            voided ? RsCell(QStringLiteral("ملغى"), TextTone::Error) : RsCell(QStringLiteral("مرحّل"), TextTone::Success),
            // A voided expense stays in the log, and cannot be voided again.
            voided ? RsCell(QString()) : RsCell(makeVoidButton(expense.id)),
        });
    }
    // The sixth header is empty: that column, kVoidColumn, holds the void button or nothing.
    QWidget* table = rsTable({QStringLiteral("التاريخ"), QStringLiteral("الفئة"), QStringLiteral("المبلغ"),
                              QStringLiteral("الوصف"), QStringLiteral("الحالة"), QString()},
                             cells, std::nullopt, {3}, 1);
    // The previous table is taken out of the layout before the new one goes in, so only one log
    // table is ever shown.
    if (m_logTable) {
        m_logLayout->removeWidget(m_logTable);
        // Later: the list may change while a row's own button is being handled.
        m_logTable->hide();
        m_logTable->deleteLater();
    }
    m_logTable = table;
    m_logLayout->addWidget(m_logTable);
    m_logState->showContent();
}

QCoro::Task<void> RsExpensesSection::record()
{
    QPointer<RsExpensesSection> self(this);
    // An empty field reads as 0. The test !(amount > 0) rejects 0, any negative such as -5, and
    // NaN, since a NaN comparison is false.
    const double amount = m_amount->value().value_or(0.0);
    if (!(amount > 0)) {
        rsSnack(m_context.snackBar, QStringLiteral("أدخل مبلغاً صحيحاً"), true);
        co_return;
    }
    const QString description = m_description->text().trimmed();
    // All values are captured at click time, so editing the form while the post runs does not
    // change what is sent. A blank description is sent as no description.
    RsOperation post = [category = m_category->currentData().toString(),
                        description = description.isEmpty() ? std::nullopt : std::optional(description),
                        userId = rsUserId(m_context.providers), amount](RestaurantService& service) {
        return service.addExpense(category, description, userId, amount);
    };
    auto attempt = rsAttempt(m_context, std::move(post));
    const bool recorded = co_await std::move(attempt);
    // The form is cleared only when the section still exists and the post succeeded. The chosen
    // category is left as it was for the next entry.
    if (!self || !recorded)
        co_return;
    m_amount->clear();
    m_description->clear();
    rsSnack(m_context.snackBar, QStringLiteral("تم تسجيل المصروف"));
}

QCoro::Task<void> RsExpensesSection::voidExpense(QString expenseId)
{
    // The id is held by value in the coroutine, since the button that started it may be deleted
    // when the log is rebuilt.
    RsOperation cancel = [expenseId, userId = rsUserId(m_context.providers)](RestaurantService& service) {
        return service.voidExpense(expenseId, userId);
    };
    // No word on success: the log shows the expense voided.
    auto attempt = rsAttempt(m_context, std::move(cancel));
    co_await std::move(attempt);
}

} // namespace norvelle
