/*
 * Collects a new purchase invoice and posts it through the restaurant service. The constructor
 * builds the supplier, warehouse, invoice number, date and notes fields, a list of line rows, and
 * a footer with the discount, the tax and a running total. While open, it follows the supplier and
 * material providers. Every edit to a line, the discount or the tax re-runs showTotal(). save()
 * checks the date, then each line, stopping at the first incomplete field; otherwise it builds
 * RsPurchaseInput and passes it to rsAttempt. Cancel waits while posting runs, and ask() reports
 * true only when posting succeeded.
 */
#include "screens/restaurant/purchases/rs_purchase_dialog.h"

#include "platform/clock.h"
#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_follow_rows.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_number_rule.h"
#include "screens/restaurant/common/rs_one_at_a_time.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/purchases/rs_purchase_line_row.h"
#include "services/stock/restaurant_service.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/date_field.h"
#include "ui/form_row.h"
#include "ui/icon_text_button.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/responsive_row.h"
#include "ui/scroll_into_view.h"
#include "ui/tab_stops.h"
#include "util/decimal_parse.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// From this width of the panel the discount, the tax and the total stand on
// one row.
constexpr int kPurchaseFootOneRowFrom = 480;

// This message is shown both under the first incomplete field and as a snack.
const QString kRsIncompleteLines = QStringLiteral("أكمل بيانات كل البنود (مادة، كمية، إجمالي)");

// Returns the trimmed text, or none when only blanks were typed, so an empty invoice number or
// note is posted as none.
std::optional<QString> purchaseTextOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Text the strict reader cannot read, including an empty field, counts as 0; such a discount or
// tax adds nothing to the sum.
double purchaseNumber(const QLineEdit* field)
{
    return parseDecimal(field->text()).value_or(0.0);
}

NumberField* purchaseNumberField(const QString& text)
{
    auto* field = new NumberField;
    field->setText(text);
    return field;
}

} // namespace

// m_openedAt is read once from the platform clock. It sets the date field's first day and its last
// allowed day, and it is the posting time when the day is left alone.
RsPurchaseDialog::RsPurchaseDialog(AppContext& context, QWidget* parent)
    : AppDialog(parent, QStringLiteral("فاتورة شراء جديدة"), Dismissal::OutsideTapOrEsc),
      m_context(context),
      m_openedAt(context.providers.platform().clock->now()),
      m_supplier(new QComboBox),
      m_warehouse(new RsWarehouseDropdown(context.providers, QStringLiteral("المخزن"), false)),
      m_invoice(new QLineEdit),
      m_date(new DateField(m_openedAt.toLocalTime().date())),
      m_linesLayout(new QVBoxLayout),
      m_addLine(new IconTextButton(paintedIcon(IconGlyph::Plus, QColor::fromRgba(AppColors::primary)),
                                   QStringLiteral("إضافة بند"))),
      m_discount(purchaseNumberField(QStringLiteral("0"))),
      m_tax(purchaseNumberField(QStringLiteral("0"))),
      m_notes(new QLineEdit),
      m_total(plainLabel({}, ThemeRole::figureTotal)),
      m_saving(new RsOneAtATime(this))
{
    panel()->setMaximumWidth(ThemeSize::wideDialogWidth);
    m_supplier->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_supplier->setMinimumContentsLength(8);
    // The box widens with its grid column instead of staying at its content width.
    m_supplier->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The days the stock service takes: one typed outside them is refused
    // under the field in the service's words.
    m_date->setDateRange(kRsFirstPurchaseDay, rsLastPurchaseDay(m_openedAt));
    m_date->setRangeText(rsPurchaseDateRangeText);
    m_addLine->setFlat(true);
    m_total->setProperty(ThemeProperty::tone, "success");
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(ThemeSize::cardSpacing);

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ThemeSize::cardSpacing);
    grid->setVerticalSpacing(ThemeSize::cardSpacing);
    grid->addWidget(new FormRow(QStringLiteral("المورد"), m_supplier), 0, 0, Qt::AlignTop);
    grid->addWidget(m_warehouse, 0, 1, Qt::AlignTop);
    grid->addWidget(new FormRow(QStringLiteral("رقم الفاتورة"), m_invoice), 1, 0, Qt::AlignTop);
    grid->addWidget(dateFormRow(QStringLiteral("التاريخ"), m_date), 1, 1, Qt::AlignTop);
    grid->addLayout(m_linesLayout, 2, 0, 1, 2);
    grid->addWidget(m_addLine, 3, 0, 1, 2, Qt::AlignLeading);
    grid->addWidget(new FormRow(QStringLiteral("ملاحظات"), m_notes), 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    body()->addWidget(content);

    // The discount and the tax stand with the total they make, beside the
    // save button, however many lines and messages the content holds; on
    // one row where the width allows, so that the lines keep the room.
    auto* charges = new QWidget;
    auto* chargesGrid = new QGridLayout(charges);
    chargesGrid->setContentsMargins(0, 0, 0, 0);
    chargesGrid->setHorizontalSpacing(ThemeSize::cardSpacing);
    auto* discountRow = new FormRow(QStringLiteral("الخصم"), m_discount);
    auto* taxRow = new FormRow(QStringLiteral("الضريبة"), m_tax);
    // The discount and the tax are checked as typed against the same rule that showTotal() uses to
    // withhold the total.
    rsCheckAsTyped(discountRow, m_discount, rsNumberRule());
    rsCheckAsTyped(taxRow, m_tax, rsNumberRule());
    chargesGrid->addWidget(discountRow, 0, 0, Qt::AlignTop);
    chargesGrid->addWidget(taxRow, 0, 1, Qt::AlignTop);
    chargesGrid->setColumnStretch(0, 1);
    chargesGrid->setColumnStretch(1, 1);
    auto* foot = new ResponsiveRow(kPurchaseFootOneRowFrom);
    foot->setSpacing(ThemeSize::cardSpacing);
    // The charges take twice the total's share of the width; the total sits at the bottom, level
    // with the fields.
    foot->addWidget(charges, 2, Qt::AlignTop);
    foot->addWidget(m_total, 1, Qt::AlignBottom);
    addFooter(foot);

    m_cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    m_save = addButton(QStringLiteral("حفظ وترحيل"), ButtonKind::Filled);
    // Both buttons join the runner, which also tells reject() whether a posting is running.
    m_saving->addButton(m_cancel);
    m_saving->addButton(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &RsPurchaseDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { m_saving->start([this] { return save(); }); });
    connect(m_addLine, &QPushButton::clicked, this, &RsPurchaseDialog::addLine);
    // activated comes only from a user's pick. Item 0, "none", carries no data, so picking it
    // clears m_supplierId.
    connect(m_supplier, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_supplier->itemData(index);
        m_supplierId = id.isValid() ? std::optional(id.toString()) : std::nullopt;
    });
    // Any change of the day marks it as picked; until then the purchase keeps the opening time.
    connect(m_date, &DateField::dateChanged, this, [this] { m_datePicked = true; });
    for (NumberField* field : {m_discount, m_tax})
        connect(field, &QLineEdit::textChanged, this, &RsPurchaseDialog::showTotal);

    rsFollowRows<LocalRsSupplier>(context.providers, context.providers.rsSuppliers, this,
                                  [this](const auto& rows) { showSuppliers(rows); });
    rsFollowRows<LocalRsMaterial>(context.providers, context.providers.rsMaterials, this, [this](const auto& rows) {
        // The list is kept for lines added later, and the lines already there get it at once.
        m_materials = rows;
        for (RsPurchaseLineRow* line : std::as_const(m_lines))
            line->setMaterials(m_materials);
    });
    // The dialog opens with one empty line and its total already shown.
    addLine();
    showTotal();
    // The keys start at the first field, not on the scrolling content.
    m_supplier->setFocus();
}

double RsPurchaseDialog::subtotal() const
{
    // Adds up each line's own total; lines of 10 and 5.5 give 15.5.
    double sum = 0.0;
    for (const RsPurchaseLineRow* line : m_lines)
        sum += line->lineTotal();
    return sum;
}

QDateTime RsPurchaseDialog::purchaseDate() const
{
    // A picked day is posted at 00:00 local time on that day. An untouched one keeps the moment
    // the dialog opened, so a dialog opened at 14:30 posts at 14:30.
    return m_datePicked ? QDateTime(m_date->date(), QTime(0, 0)) : m_openedAt;
}

void RsPurchaseDialog::reject()
{
    // An invoice being posted cannot be called back: wait for its outcome.
    if (m_saving->isRunning())
        return;
    AppDialog::reject();
}

void RsPurchaseDialog::addLine()
{
    // A new line gets the materials known now; later lists reach it through the material follower.
    auto* line = new RsPurchaseLineRow;
    line->setMaterials(m_materials);
    connect(line, &RsPurchaseLineRow::changed, this, &RsPurchaseDialog::showTotal);
    // The line is captured by pointer, and removeLine() checks that it is still listed before
    // acting.
    connect(line, &RsPurchaseLineRow::removeClicked, this, [this, line] { removeLine(line); });
    m_lines.append(line);
    m_linesLayout->addWidget(line);
    // Tab meets the line after the one before it (the first after the day),
    // not after the buttons that end the dialog.
    placeTabStopsAfter(m_lines.size() > 1 ? static_cast<QWidget*>(m_lines[m_lines.size() - 2]) : m_date, {line});
    // The numbers and remove buttons depend on the count, so both are redone on each add.
    showLineNumbers();
    showTotal();
}

void RsPurchaseDialog::removeLine(RsPurchaseLineRow* line)
{
    // The last line stays, and a line no longer listed is ignored.
    if (m_lines.size() <= 1 || !m_lines.removeOne(line))
        return;
    m_linesLayout->removeWidget(line);
    // The line is hidden at once so that it leaves the view before its deletion runs.
    line->hide();
    line->deleteLater(); // its own button is being handled
    showLineNumbers();
    showTotal();
}

void RsPurchaseDialog::showLineNumbers()
{
    // Three lines show 1, 2 and 3, each removable; a single line shows 1 with no way to remove it.
    for (int i = 0; i < m_lines.size(); ++i) {
        m_lines[i]->setNumber(i + 1);
        m_lines[i]->setRemovable(m_lines.size() > 1);
    }
}

void RsPurchaseDialog::showRefused(QWidget* part, QWidget* field)
{
    // The content may be scrolled to its other end: what needs completing
    // comes into view and takes the keys.
    scrollIntoView(part);
    // OtherFocusReason marks the focus as set from code, not by a click or Tab.
    field->setFocus(Qt::OtherFocusReason);
}

void RsPurchaseDialog::showSuppliers(const std::vector<LocalRsSupplier>& suppliers)
{
    // Rebuilding the items emits nothing, so only the code below changes m_supplierId.
    const QSignalBlocker blocker(m_supplier);
    m_supplier->clear();
    m_supplier->addItem(QStringLiteral("— بدون —"));
    for (const LocalRsSupplier& supplier : suppliers)
        m_supplier->addItem(supplier.name, supplier.id);
    // A supplier switched off meanwhile is no longer shown, nor saved.
    const int index = m_supplierId ? m_supplier->findData(*m_supplierId) : 0;
    if (index < 0)
        m_supplierId.reset();
    m_supplier->setCurrentIndex(index < 0 ? 0 : index);
}

void RsPurchaseDialog::showTotal()
{
    // A number the service refuses (marked under its field) makes no total.
    const FieldRule rule = rsNumberRule();
    // One refused field anywhere, whether the discount, the tax or any line, withholds the total.
    bool refused = rsRefuses(rule, m_discount) || rsRefuses(rule, m_tax);
    for (const RsPurchaseLineRow* line : std::as_const(m_lines))
        refused = refused || line->refused();
    // For a subtotal of 100, a discount of 10 and a tax of 5, the total reads 95.
    const double total = subtotal() - purchaseNumber(m_discount) + purchaseNumber(m_tax);
    m_total->setText(QStringLiteral("الإجمالي: ") + rsMoney(refused ? std::nullopt : std::optional(total)));
}

QCoro::Task<void> RsPurchaseDialog::save()
{
    // The day is read as it stands now: one that cannot be taken stops the
    // posting, with its refusal under the field.
    if (!m_date->commit()) {
        showRefused(m_date->parentWidget(), m_date);
        rsSnack(m_context.snackBar, m_date->refusal().value_or(QString()), true);
        co_return;
    }
    std::vector<RsPurchaseLine> lines;
    for (RsPurchaseLineRow* row : std::as_const(m_lines)) {
        // A line needs a material, a quantity above 0 and a total above 0. Because these are
        // written as !(x > 0), a NaN fails as well.
        if (!row->materialId() || !(row->quantity() > 0) || !(row->lineTotal() > 0)) {
            // The field shown is the first at fault, in the order material, quantity, total.
            QWidget* missing = !row->materialId()       ? static_cast<QWidget*>(row->materialBox())
                               : !(row->quantity() > 0) ? static_cast<QWidget*>(row->quantityField())
                                                        : static_cast<QWidget*>(row->totalField());
            showRefused(row, missing);
            // The field at fault says why, to whoever reads it, until it changes.
            if (FormRow* at = FormRow::holding(missing))
                at->refuse(kRsIncompleteLines);
            rsSnack(m_context.snackBar, kRsIncompleteLines, true);
            // Nothing is posted while any line is incomplete; the user completes it and saves
            // again.
            co_return;
        }
        lines.push_back({*row->materialId(), row->quantity(), row->unit(), row->lineTotal()});
    }
    // These are kept as locals before the wait, because the dialog may be closed and deleted by
    // the time posting ends; the snack below goes through context, not this.
    QPointer<RsPurchaseDialog> self(this);
    AppContext& context = m_context;
    RsPurchaseInput purchase;
    purchase.date = purchaseDate();
    purchase.discount = purchaseNumber(m_discount);
    purchase.invoiceNumber = purchaseTextOrNone(m_invoice->text());
    purchase.lines = std::move(lines);
    purchase.notes = purchaseTextOrNone(m_notes->text());
    purchase.supplierId = m_supplierId;
    purchase.tax = purchaseNumber(m_tax);
    const std::optional<QString> userId = rsUserId(m_context.providers);
    const std::optional<QString> warehouseId = m_warehouse->chosenId();
    // The operation owns copies of everything it needs. It is mutable because it fills in the
    // warehouse and moves the purchase out.
    RsOperation post = [purchase = std::move(purchase), userId,
                        warehouseId](RestaurantService& service) mutable -> QCoro::Task<void> {
        // With no warehouse chosen, the service's default warehouse is fetched inside the same
        // attempt, just before the purchase is created.
        if (warehouseId)
            purchase.warehouseId = *warehouseId;
        else
            purchase.warehouseId = co_await service.defaultWarehouseId();
        co_await service.createPurchase(std::move(purchase), userId);
    };
    auto posting = rsAttempt(context, std::move(post));
    const bool posted = co_await std::move(posting);
    // A failed posting leaves the dialog open with its fields as they were.
    if (!posted)
        co_return;
    // Posted: say so even if the window changed meanwhile.
    rsSnack(context.snackBar, QStringLiteral("تم حفظ فاتورة الشراء وتحديث المخزون"));
    if (self) {
        // m_posted is set before accept(), because ask() reads it on the accepted signal.
        self->m_posted = true;
        self->accept();
    }
}

QCoro::Task<bool> RsPurchaseDialog::ask(AppContext& context, QWidget* parent)
{
    auto* dialog = new RsPurchaseDialog(context, parent);
    // The flag outlives the dialog and stays false for any close but a successful posting.
    auto posted = std::make_shared<bool>(false);
    connect(dialog, &QDialog::accepted, dialog, [dialog, posted] { *posted = dialog->m_posted; });
    co_await runDialog(dialog);
    co_return *posted;
}

} // namespace norvelle
