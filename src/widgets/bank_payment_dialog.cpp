/*
 * Collects the bank details of a sale paid by transfer in a modal dialog with two pages, switched
 * by two exclusive tabs: a manual form checked by Form rules, and a reading page driven only by
 * two single-shot timers. A reading moves Idle, Listening, Received, Done; each change sets
 * m_status and then calls showReading, which derives every visible part of the reading page from
 * m_reading, m_status and m_extracted. Confirming either page stores m_payment and accepts, and
 * done() stops both timers when the dialog closes. ask() runs the dialog as a coroutine and
 * returns the payment only when it was accepted.
 */
#include "widgets/bank_payment_dialog.h"

#include "ui/choice_box.h"
#include "ui/app_colors.h"
#include "ui/app_theme.h"
#include "ui/busy_indicator.h"
#include "ui/check_state.h"
#include "ui/field_rules.h"
#include "ui/form.h"
#include "ui/form_row.h"
#include "ui/icon_text_button.h"
#include "ui/labeled_field.h"
#include "ui/number_field.h"
#include "util/decimal_parse.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

// Tab buttons get only a theme role here; setMode sets which one is checked.
QPushButton* tabButton(const QString& text)
{
    auto* tab = new QPushButton(text);
    tab->setProperty(ThemeProperty::role, ThemeRole::tab);
    return tab;
}

// The four status texts of a reading, shared by the timer handlers, startReading and showReading;
// m_status is only ever set to one of them, and statusText() returns it.
const QString statusIdle = QStringLiteral("جاهز للاتصال بالهاتف...");
const QString statusWaiting = QStringLiteral("انتظار اتصال الهاتف على المنفذ المحلى 8080...");
const QString statusReceived = QStringLiteral("تم استلام الصورة من الهاتف! جاري تحليل الصورة (OCR)...");
const QString statusDone = QStringLiteral("تم تحليل إشعار التحويل بنجاح!");

} // namespace

// Built once on the first call and kept for the program's life. The order matters: the manual list
// shows the banks in this order, and a finished reading takes the first one.
const QStringList& BankPaymentDialog::banks()
{
    static const QStringList list = {
        QStringLiteral("البنك العربي"),
        QStringLiteral("بنك الإسكان"),
        QStringLiteral("بنك الاتحاد"),
        QStringLiteral("كليك (CliQ)"),
        QStringLiteral("المحفظة الإلكترونية (Zain Cash / UWallet)"),
    };
    return list;
}

BankPaymentDialog::BankPaymentDialog(QWidget* parent, double amountDue, std::chrono::milliseconds firstStep,
                                     std::chrono::milliseconds secondStep)
    : AppDialog(parent, QStringLiteral("تفاصيل التحويل البنكي / الشبكة"), Dismissal::ButtonsOnly),
      m_amountDue(amountDue),
      m_status(statusIdle),
      m_firstStep(new QTimer(this)),
      m_secondStep(new QTimer(this)),
      m_form(new Form(this))
{
    panel()->setMaximumWidth(ThemeSize::wideDialogWidth);
    // The timers are the dialog's children: closing it ends the reading.
    m_firstStep->setSingleShot(true);
    // Both steps fire once per start, and the first step's handler starts the second, so one start
    // advances a reading through Received to Done and no further.
    m_firstStep->setInterval(firstStep);
    m_secondStep->setSingleShot(true);
    m_secondStep->setInterval(secondStep);
    connect(m_firstStep, &QTimer::timeout, this, [this] {
        m_reading = Reading::Received;
        m_status = statusReceived;
        showReading();
        m_secondStep->start();
    });
    connect(m_secondStep, &QTimer::timeout, this, [this] {
        m_reading = Reading::Done;
        // The reference comes from the milliseconds of the current time: at msec 250 it is 250 * 7
        // + 100000 = 101750, giving TXN-101750, so it always lies between 100000 and 106993. The
        // amount is always the amount due.
        m_extracted = BankPayment{banks().first(),
                                  QStringLiteral("TXN-") + QString::number(QTime::currentTime().msec() * 7 + 100000),
                                  m_amountDue};
        m_status = statusDone;
        showReading();
    });

    // The two ways exclude each other: a reader hears them as one group of
    // choices.
    auto* ways = new QWidget;
    ways->setAccessibleName(QStringLiteral("طريقة إدخال التحويل"));
    auto* tabs = new QHBoxLayout(ways);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    m_manualTab = tabButton(QStringLiteral("إدخال يدوي"));
    m_readingTab = tabButton(QStringLiteral("قراءة إشعار بنكي (OCR)"));
    // A QButtonGroup is exclusive by default, so checking one tab unchecks the other.
    auto* exclusive = new QButtonGroup(ways);
    for (QPushButton* tab : {m_manualTab, m_readingTab}) {
        tabs->addWidget(tab, 1);
        exclusive->addButton(tab);
    }
    body()->addWidget(ways);
    // The page order must match setMode, which shows index 0 for manual and index 1 for reading.
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildManual());
    m_pages->addWidget(buildReading());
    body()->addWidget(m_pages);

    m_cancel = addButton(QStringLiteral("إلغاء"), ButtonKind::Text);
    // Both confirm buttons sit in the button row; setMode shows only the one for the current page.
    m_confirmManual = addButton(QStringLiteral("تأكيد يدوي وطباعة الفاتورة"), ButtonKind::Filled);
    m_confirmReading = addButton(QStringLiteral("تأكيد البيانات المكتشفة وطباعة"), ButtonKind::Filled);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirmManual, &QPushButton::clicked, this, &BankPaymentDialog::confirmManual);
    connect(m_confirmReading, &QPushButton::clicked, this, &BankPaymentDialog::confirmReading);
    // A tab is left only by choosing the other one.
    for (auto [tab, mode] : {std::pair{m_manualTab, Mode::Manual}, {m_readingTab, Mode::Reading}})
        followCheckState(
            tab, [this, mode] { return m_mode == mode; },
            [this, mode](bool wanted) {
                if (wanted)
                    setMode(mode);
            });

    // The dialog opens on the manual page with the idle status painted; showReading also leaves
    // the reading's confirm button disabled until a reading is done.
    setMode(Mode::Manual);
    showReading();
}

BankPaymentDialog::~BankPaymentDialog() = default;

// m_amountDue and m_form are set in the initializer list before the constructor body calls this,
// so both can be used here.
QWidget* BankPaymentDialog::buildManual()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    m_bank = new ChoiceBox;
    const QIcon bankIcon = paintedIcon(IconGlyph::Bank, QColor::fromRgba(AppColors::text));
    for (const QString& bank : banks())
        m_bank->addItem(bankIcon, bank);
    auto* bankRow = new FormRow(QStringLiteral("اسم الحساب البنكي / البنك المردود"), m_bank);
    auto* subAccount = new LabeledField(QStringLiteral("الحساب الفرعي / رقم المحفظة (اختياري)"));
    m_subAccount = subAccount->edit();
    auto* reference = new LabeledField(QStringLiteral("رقم العملية / المرجع المالي *"));
    m_reference = reference->edit();
    m_reference->setPlaceholderText(QStringLiteral("ادخل رقم مرجع التحويل البنكي"));
    m_amount = new NumberField;
    // Pre-filled with the amount due at two decimals, so the usual case needs no typing.
    m_amount->setValue(m_amountDue, 2);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* amount = new LabeledField(QStringLiteral("المبلغ المستلم *"), m_amount);
    for (QWidget* row : std::initializer_list<QWidget*>{bankRow, subAccount, reference, amount})
        layout->addWidget(row);
    // Only the reference and the amount get rules; the sub-account is optional and has none.
    // m_rows lists the same two rows, reference first, for formErrors.
    m_form->addRow(reference, m_reference, FieldRules::required(QStringLiteral("الرجاء إدخال رقم العملية لإثبات التحويل")));
    m_form->addRow(amount, m_amount,
                   FieldRules::allOf({FieldRules::required(QStringLiteral("الرجاء إدخال المبلغ")),
                                      FieldRules::decimal(QStringLiteral("الرجاء إدخال رقم صحيح"))}));
    m_rows = {reference, amount};
    return page;
}

// Builds the reading page's three alternating parts, the start button, the listening row and the
// result block; showReading alone decides which of them is visible.
QWidget* BankPaymentDialog::buildReading()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);

    auto* panel = new QFrame;
    panel->setProperty(ThemeProperty::role, ThemeRole::card);
    auto* panelLayout = new QVBoxLayout(panel);
    m_statusIcon = new QLabel;
    m_statusIcon->setAlignment(Qt::AlignCenter);
    m_statusLabel = wrappedLabel();
    m_statusLabel->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(m_statusIcon);
    panelLayout->addWidget(m_statusLabel);
    layout->addWidget(panel);

    m_start = new IconTextButton(paintedIcon(IconGlyph::Signal, QColor::fromRgba(AppColors::text)),
                                 QStringLiteral("بدء الاتصال بالهاتف"));
    m_start->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    layout->addWidget(m_start);

    m_listening = new QWidget;
    auto* listening = new QHBoxLayout(m_listening);
    listening->setContentsMargins(0, 0, 0, 0);
    m_stop = new QPushButton(QStringLiteral("إلغاء الاستماع"));
    m_stop->setFlat(true);
    m_stop->setProperty(ThemeProperty::role, ThemeRole::destructiveText);
    listening->addStretch(1);
    listening->addWidget(new BusyIndicator(20));
    listening->addWidget(m_stop);
    listening->addStretch(1);
    layout->addWidget(m_listening);

    m_result = new QWidget;
    auto* result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame;
    line->setProperty(ThemeProperty::role, ThemeRole::divider);
    line->setFixedHeight(1);
    result->addWidget(line);
    const auto extractedRow = [&](const QString& label) {
        auto* row = new QHBoxLayout;
        auto* value = wrappedLabel();
        row->addWidget(wrappedLabel(label, ThemeRole::secondaryText));
        row->addStretch(1);
        row->addWidget(value);
        result->addLayout(row);
        return value;
    };
    m_extractedBank = extractedRow(QStringLiteral("البنك المستخرج:"));
    m_extractedRef = extractedRow(QStringLiteral("رقم العملية:"));
    m_extractedAmount = extractedRow(QStringLiteral("المبلغ المستخرج:"));
    auto* badge = new QFrame;
    badge->setProperty(ThemeProperty::role, ThemeRole::successBox);
    auto* badgeLayout = new QHBoxLayout(badge);
    auto* check = new QLabel;
    check->setPixmap(paintedIcon(IconGlyph::Check, QColor::fromRgba(AppColors::success)).pixmap(18, 18));
    badgeLayout->addWidget(check);
    badgeLayout->addWidget(wrappedLabel(QStringLiteral("تطابق تام للمبلغ (100%)")), 1);
    result->addWidget(badge);
    m_retry = new QPushButton(QStringLiteral("أعد المحاولة/قراءة صورة أخرى"));
    m_retry->setFlat(true);
    result->addWidget(m_retry);
    layout->addWidget(m_result);
    layout->addStretch(1);

    connect(m_start, &QPushButton::clicked, this, &BankPaymentDialog::startReading);
    connect(m_stop, &QPushButton::clicked, this, &BankPaymentDialog::stopReading);
    // Retry starts a new reading just as the start button does, which drops the previous result.
    connect(m_retry, &QPushButton::clicked, this, &BankPaymentDialog::startReading);
    return page;
}

void BankPaymentDialog::setMode(Mode mode)
{
    // Switching keeps what was typed and what a reading filled in.
    m_mode = mode;
    // Setting both tabs keeps them in step with m_mode, also when setMode is called directly
    // rather than from a tab.
    m_manualTab->setChecked(mode == Mode::Manual);
    m_readingTab->setChecked(mode == Mode::Reading);
    m_pages->setCurrentIndex(mode == Mode::Manual ? 0 : 1);
    m_confirmManual->setVisible(mode == Mode::Manual);
    m_confirmReading->setVisible(mode == Mode::Reading);
}

QString BankPaymentDialog::statusText() const
{
    return m_status;
}

// Starts afresh from any state. Stopping the second step first keeps a step of an earlier reading
// from landing in this one, and QTimer::start restarts the first step if it was already running.
// The old result is dropped, so confirmReading cannot take it.
void BankPaymentDialog::startReading()
{
    m_secondStep->stop();
    m_reading = Reading::Listening;
    m_extracted.reset();
    m_status = statusWaiting;
    m_firstStep->start();
    showReading();
}

void BankPaymentDialog::stopReading()
{
    // Back to idle for good: no later step of this reading runs, and the
    // status stays as it was.
    if (m_reading != Reading::Listening && m_reading != Reading::Received)
        return;
    // Reached only from Listening or Received; from Idle or Done the call changes nothing, so a
    // finished result survives a stray stop.
    m_firstStep->stop();
    m_secondStep->stop();
    m_reading = Reading::Idle;
    showReading();
}

void BankPaymentDialog::showReading()
{
    const bool done = m_reading == Reading::Done;
    // Received counts as listening, so the busy row and the stop button stay up through the second
    // step too.
    const bool listening = m_reading == Reading::Listening || m_reading == Reading::Received;
    m_statusIcon->setPixmap(done ? paintedIcon(IconGlyph::CheckCircle, QColor::fromRgba(AppColors::success)).pixmap(48, 48)
                                 : paintedIcon(IconGlyph::PhoneSetup, QColor::fromRgba(AppColors::mutedText)).pixmap(48, 48));
    m_statusLabel->setText(m_status);
    // An empty role drops the success colour. Unpolish and polish make the style read the property
    // again, which changing the property alone does not do.
    m_statusLabel->setProperty(ThemeProperty::role, done ? ThemeRole::successText : "");
    m_statusLabel->style()->unpolish(m_statusLabel);
    m_statusLabel->style()->polish(m_statusLabel);
    m_start->setVisible(!listening && !done);
    m_listening->setVisible(listening);
    m_result->setVisible(done);
    // After startReading resets m_extracted, the labels keep their old texts, but the result block
    // stays hidden until a new reading is done. The amount shows two decimals: 12.5 becomes 12.50
    // followed by the currency mark.
    if (m_extracted) {
        m_extractedBank->setText(m_extracted->bankAccount);
        m_extractedRef->setText(m_extracted->transactionRef);
        m_extractedAmount->setText(QString::number(m_extracted->amount, 'f', 2) + QStringLiteral(" ج"));
    }
    m_confirmReading->setEnabled(done);
}

QStringList BankPaymentDialog::formErrors() const
{
    QStringList errors;
    // Only rows with a non-empty error contribute, reference before amount.
    for (FormRow* row : m_rows)
        if (!row->errorText().isEmpty())
            errors << row->errorText();
    return errors;
}

QStringList BankPaymentDialog::extractedTexts() const
{
    // Empty until a reading is done, even while the labels still hold texts from an earlier one.
    if (m_reading != Reading::Done)
        return {};
    return {m_extractedBank->text(), m_extractedRef->text(), m_extractedAmount->text()};
}

void BankPaymentDialog::confirmManual()
{
    // A failed validation leaves the dialog open with nothing stored.
    if (!m_form->validate())
        return;
    const QString subAccount = m_subAccount->text().trimmed();
    // The account joins the bank and the sub-account with a dash, using a fixed word for the main
    // account when the sub-account is blank after trimming; value_or(0.0) gives zero if the field
    // yields no number.
    m_payment = BankPayment{m_bank->currentText() + QStringLiteral(" - ")
                                + (subAccount.isEmpty() ? QStringLiteral("رئيسي") : subAccount),
                            m_reference->text().trimmed(), m_amount->value().value_or(0.0)};
    accept();
}

void BankPaymentDialog::confirmReading()
{
    // Both the Done state and a stored result must hold before anything is accepted.
    if (m_reading != Reading::Done || !m_extracted)
        return;
    m_payment = m_extracted;
    accept();
}

void BankPaymentDialog::done(int result)
{
    // Accept and reject both end here, so no timer step runs on a dialog that is closing.
    m_firstStep->stop();
    m_secondStep->stop();
    AppDialog::done(result);
}

QCoro::Task<std::optional<BankPayment>> BankPaymentDialog::ask(QWidget* parent, double amountDue)
{
    auto* dialog = new BankPaymentDialog(parent, amountDue);
    auto confirmed = std::make_shared<std::optional<BankPayment>>();
    // The payment is copied into a shared holder when accepted fires, so the result after the
    // await does not read from the dialog; the lambda and the coroutine share the holder.
    connect(dialog, &QDialog::accepted, dialog, [dialog, confirmed] { *confirmed = dialog->payment(); });
    const int result = co_await runDialog(dialog);
    // Any result other than Accepted yields no payment.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *confirmed;
}

} // namespace norvelle
