/*
 * Runs the dialog that closes a shift. The constructor lays out the figures grid, the counted-cash
 * field and three stacked buttons, then starts loadReport. loadReport fills the figures and
 * pre-fills the expected cash, or shows the error in the state view. confirmClose and printReport
 * each start a coroutine of their own. The flags m_loading, m_closing and m_printing are shared by
 * all of them, and updateButtons turns them into enabled and busy states after every change. Each
 * coroutine checks a QPointer after its wait, because the dialog may have been destroyed by then.
 */
#include "widgets/shift_close_dialog.h"

#include "documents/receipt_formats.h"
#include "providers/app_providers.h"
#include "ui/reachable_figure.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/number_field.h"
#include "ui/painted_icon.h"
#include "ui/progress_button.h"
#include "ui/snack_bar_host.h"
#include "ui/state_view.h"
#include "util/bidi_text.h"
#include "util/fire_and_forget.h"
#include "widgets/shift_report_print.h"
#include "widgets/shift_texts.h"
#include "ui/plain_label.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvelle {

namespace {

// Shown whenever the close returns false or raises.
const QString closeFailedText = QStringLiteral("فشل إغلاق الوردية. الرجاء المحاولة مجدداً.");

// The title with its red lock-and-clock mark at the start.
void markTitle(AppDialog& dialog)
{
    auto* mark = new QLabel;
    const int side = ThemeSize::toolIcon + 4;
    mark->setPixmap(paintedIcon(IconGlyph::LockClock, QColor::fromRgba(AppColors::error)).pixmap(side, side));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // replaceWidget hands back the layout item that held the title. Deleting it frees only that
    // item, and the title label is then moved into the new row beside the mark.
    delete dialog.panel()->layout()->replaceWidget(dialog.titleLabel(), row);
    layout->addWidget(mark);
    layout->addWidget(dialog.titleLabel(), 1);
}

} // namespace

ShiftCloseDialog::ShiftCloseDialog(AppContext& context, QString shiftId, QWidget* parent)
    : AppDialog(parent, QStringLiteral("قفل الوردية الحالية"), Dismissal::ButtonsOnly), m_context(context),
      m_shiftId(std::move(shiftId)), m_form(new Form(this)),
      m_cancel(new QPushButton(QStringLiteral("إلغاء"))),
      m_print(new IconTextButton(paintedIcon(IconGlyph::Print, QColor::fromRgba(AppColors::text)),
                                 QStringLiteral("طباعة التقرير"))),
      m_confirm(new ProgressButton(paintedIcon(IconGlyph::Lock, QColor::fromRgba(AppColors::background)),
                                   QStringLiteral("تأكيد قفل الوردية"), QStringLiteral("تأكيد قفل الوردية")))
{
    setLayoutDirection(Qt::RightToLeft);
    markTitle(*this);
    m_state = new StateView(buildForm());
    body()->addWidget(m_state);

    // One above the other: side by side they would not fit a narrow dialog.
    m_cancel->setFlat(true);
    m_print->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    m_confirm->setProperty(ThemeProperty::role, ThemeRole::destructiveButton);
    auto* actions = new QVBoxLayout;
    actions->setSpacing(8);
    // The cast gives the three pointers one type; m_confirm is a ProgressButton* and would not fit
    // the braced list otherwise.
    for (QPushButton* button : {m_cancel, m_print, static_cast<QPushButton*>(m_confirm)}) {
        button->setAutoDefault(false); // Enter in the field presses nothing by itself
        actions->addWidget(button);
    }
    body()->addSpacing(8);
    body()->addLayout(actions);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, &ShiftCloseDialog::printReport);
    connect(m_confirm, &QPushButton::clicked, this, &ShiftCloseDialog::confirmClose);
    // Called while m_loading is still true, so until the report arrives even cancel is disabled.
    updateButtons();
    // The load runs detached and the constructor returns at once; the end of loadReport enables
    // the buttons.
    fireAndForget(loadReport(), QStringLiteral("Shift report error"));
}

QWidget* ShiftCloseDialog::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* intro = plainLabel(QStringLiteral("يرجى مراجعة إجماليات المبيعات النقدية والبنكية قبل تأكيد الإغلاق:"),
                             ThemeRole::mutedText);
    intro->setWordWrap(true);
    column->addWidget(intro);

    m_figures = new QGridLayout;
    m_figures->setHorizontalSpacing(12);
    m_figures->setVerticalSpacing(8);
    // Only the caption column stretches, so the values stay packed at the trailing edge.
    m_figures->setColumnStretch(0, 1);
    addFigure(QStringLiteral("الرصيد الافتتاحي:"));
    addFigure(QStringLiteral("مبيعات نقدية:"), "success");
    addFigure(QStringLiteral("مبيعات بنكية (تحويل):"), "info");
    addFigure(QStringLiteral("إجمالي الخصومات الممنوحة:"), "error");
    addFigure(QStringLiteral("عدد العمليات/الفواتير:"));
    auto* divider = new QFrame;
    divider->setProperty(ThemeProperty::role, ThemeRole::divider);
    divider->setFixedHeight(1);
    // rowCount gives the next free row; the divider spans both columns between the counts and the
    // expected total.
    m_figures->addWidget(divider, m_figures->rowCount(), 0, 1, 2);
    addFigure(QStringLiteral("الرصيد النقدي المتوقع:"), nullptr, true);
    column->addLayout(m_figures);

    m_counted = new NumberField;
    m_counted->setPlaceholderText(QStringLiteral("ادخل المبلغ الفعلي المتواجد في الدرج"));
    m_countedRow = new LabeledField(QStringLiteral("الرصيد النقدي الفعلي في الدرج *"), m_counted, IconGlyph::Money);
    // Empty or non-decimal input keeps confirmClose from going on, because it requires
    // m_form->validate() to pass.
    m_form->addRow(m_countedRow, m_counted,
                   FieldRules::allOf({FieldRules::required(QStringLiteral("الرجاء إدخال المبلغ الفعلي")),
                                      FieldRules::decimal(QStringLiteral("الرجاء إدخال رقم صحيح"))}));
    column->addWidget(m_countedRow);
    return form;
}

QLabel* ShiftCloseDialog::addFigure(const QString& label, const char* tone, bool total)
{
    // Rows are appended in call order, and m_values keeps that same order. showReport relies on
    // it: its values array lists the six figures in exactly this order.
    const int row = m_figures->rowCount();
    auto* name = plainLabel(label, total ? ThemeRole::figureTotal : nullptr);
    name->setWordWrap(true);
    auto* value = plainLabel(QString(), total ? ThemeRole::figureTotal : ThemeRole::figure);
    if (tone)
        value->setProperty(ThemeProperty::tone, tone);
    m_figures->addWidget(name, row, 0);
    m_figures->addWidget(value, row, 1, Qt::AlignTrailing | Qt::AlignVCenter);
    m_captions.push_back(name);
    // figure() finds a value by this caption text; with two equal captions it would return the
    // first.
    m_values.emplace_back(label, value);
    return value;
}

QString ShiftCloseDialog::figure(const QString& label) const
{
    for (const auto& [name, value] : m_values)
        if (name == label)
            return value->text();
    return {};
}

void ShiftCloseDialog::showReport(const ShiftReport& report)
{
    // Only opening balance plus cash sales: bank sales and discounts never reach the drawer. For
    // example, 500 + 1200 gives 1700.
    const double expected = report.openingBalance + report.cashSales;
    const QString values[] = {
        shiftAmount(report.openingBalance),
        shiftAmount(report.cashSales),
        shiftAmount(report.bankSales),
        // The minus stays in front of the amount it takes off.
        keepSignInFront(u'-' + formatReceiptAmount(report.totalDiscounts)) + QStringLiteral(" ج"),
        QString::number(report.invoiceCount) + QStringLiteral(" فاتورة"),
        shiftAmount(expected),
    };
    // Each figure is a stop of the keyboard that a reader hears with its
    // caption, as the reports' figures are.
    for (size_t i = 0; i < m_values.size(); ++i) {
        const auto& [caption, value] = m_values[i];
        value->setText(values[i]);
        reachFigure(value, caption + u' ' + values[i], m_captions[i]);
    }
    // The counted field starts at the expected cash with two decimals, so a drawer that matches
    // needs only a confirm.
    m_counted->setValue(expected, 2);
    // Stored after the labels are filled; the updateButtons that follows in loadReport enables
    // print and confirm from it.
    m_report = report;
    m_state->showContent();
}

void ShiftCloseDialog::updateButtons()
{
    // Cancel is off while loading or closing. Print and confirm also need a report, and print
    // stays off during its own job. A print in progress does not block confirm.
    const bool idle = !m_loading && !m_closing;
    m_cancel->setEnabled(idle);
    m_print->setEnabled(idle && m_report && !m_printing);
    m_confirm->setBusy(m_closing);
    m_confirm->setEnabled(idle && m_report);
}

QCoro::Task<void> ShiftCloseDialog::loadReport()
{
    QPointer<ShiftCloseDialog> self(this);
    // Taken before the wait; the shared_ptr keeps the service alive through it even if the dialog
    // goes.
    const std::shared_ptr<ShiftService> shifts = m_context.providers.shiftService.read();
    std::optional<ShiftReport> report;
    QString error;
    try {
        report = co_await shifts->generateShiftReport(m_shiftId);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The dialog may have been destroyed during the wait, and its members must not be touched
    // then.
    if (!self)
        co_return;
    m_loading = false;
    if (report)
        showReport(*report);
    else
        m_state->showError(error);
    updateButtons();
}

void ShiftCloseDialog::confirmClose()
{
    // The guards repeat the button states, so a direct call cannot start a second close or a close
    // without a report.
    if (m_loading || m_closing || !m_report || !m_form->validate())
        return;
    // If no number can be read from the field, nothing happens.
    const std::optional<double> counted = m_counted->value();
    if (!counted)
        return;
    fireAndForget(closeShift(*counted), QStringLiteral("Shift close error"));
}

QCoro::Task<void> ShiftCloseDialog::closeShift(double countedCash)
{
    QPointer<ShiftCloseDialog> self(this);
    AppContext& context = m_context; // outlives the dialog
    // Set before the wait, so a repeated confirm is refused and the confirm button shows as busy.
    m_closing = true;
    updateButtons();
    const std::shared_ptr<CurrentShiftNotifier> shift = context.providers.currentShift.read();
    bool closed = false;
    try {
        // An exception is only logged, and the code goes on exactly as if the close had returned
        // false.
        closed = co_await shift->close(countedCash);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Shift close error:" << e.what();
    }
    if (closed) {
        if (self)
            self->accept();
        // Said once the dialog is gone, on what is under it; also when it
        // was closed meanwhile: the shift is closed all the same.
        context.snackBar.showMessage(shiftClosedText(countedCash), SnackBarHost::Kind::Success);
        co_return;
    }
    // On failure with the dialog gone, the cashier is not told.
    if (!self)
        co_return;
    // Clearing the flag enables cancel and confirm again, so the close can be retried.
    m_closing = false;
    updateButtons();
    m_context.snackBar.showMessage(closeFailedText, SnackBarHost::Kind::Error);
}

void ShiftCloseDialog::printReport()
{
    if (m_loading || m_closing || m_printing || !m_report)
        return;
    // The report is copied into the coroutine, so the job does not depend on the dialog staying
    // alive.
    fireAndForget(print(*m_report), QStringLiteral("Shift report printing error"));
}

QCoro::Task<void> ShiftCloseDialog::print(ShiftReport report)
{
    QPointer<ShiftCloseDialog> self(this);
    ProviderGraph& providers = m_context.providers;
    // Set before the waits, so a second print is refused until this one ends.
    m_printing = true;
    updateButtons();
    std::optional<ShiftReportPrintOutcome> outcome;
    try {
        const std::shared_ptr<ShiftService> shifts = providers.shiftService.read();
        // The printout uses whichever shift getOpenShift returns, not the shift whose id the
        // dialog was given.
        const std::optional<LocalShift> open = co_await shifts->getOpenShift();
        const std::optional<LocalEmployee> user = providers.authService.read()->currentUser();
        // Without an open shift or a signed-in user, outcome stays empty, nothing prints, and the
        // cashier is told nothing.
        if (open && user) {
            auto printing = printShiftReportTold(providers.printerService.read(),
                                                 ShiftReportPrintout{*open, std::move(report), *user},
                                                 QStringLiteral("تم إرسال التقرير للطابعة الحرارية"));
            outcome = co_await std::move(printing);
        }
    } catch (const std::exception& e) {
        outcome = shiftReportPrintRaised(e); // the open shift could not be read
    }
    if (!self)
        co_return;
    m_printing = false;
    updateButtons();
    // The text and kind come from printShiftReportTold or shiftReportPrintRaised.
    if (outcome)
        m_context.snackBar.showMessage(outcome->text, outcome->kind);
}

} // namespace norvelle
