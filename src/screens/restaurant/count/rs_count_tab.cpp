/*
 * Runs the stock count page: a warehouse and a day are chosen, the sheet is read for the end of
 * that day, found quantities are typed, then the count is approved. load and approve run one at a
 * time through start, which keeps the tab busy until the coroutine ends. Each change of warehouse
 * or day clears the sheet and bumps a turn counter, so a load that returns after the choice
 * changed is dropped. startWait makes a shared wait object handed to the service; its signals show
 * what sales are still to be booked, beside a button to stop waiting.
 */
#include "screens/restaurant/count/rs_count_tab.h"

#include "providers/app_providers.h"
#include "screens/restaurant/common/rs_card.h"
#include "screens/restaurant/common/rs_choosers.h"
#include "screens/restaurant/common/rs_feedback.h"
#include "screens/restaurant/common/rs_format.h"
#include "screens/restaurant/common/rs_operation.h"
#include "screens/restaurant/count/rs_count_sheet_model.h"
#include "screens/restaurant/count/rs_count_sheet_view.h"
#include "services/stock/restaurant_service.h"
#include "services/stock/stock_booking_wait.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_theme.h"
#include "ui/date_dialog.h"
#include "ui/icon_text_button.h"
#include "ui/painted_icon.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/responsive_row.h"
#include "ui/snack_bar_host.h"
#include "util/fire_and_forget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace norvelle {

namespace {

const QString kRsCountEmptyText = QStringLiteral("اختر المخزن والتاريخ ثم حمّل ورقة الجرد");

// A sheet as the service gave it, with the warehouse it was read for.
struct RsLoadedSheet {
    // Filled inside the operation; with no warehouse chosen the default one is found there, so the
    // load learns which was counted.
    QString warehouseId;
    std::vector<RsCountRow> rows;
};

} // namespace

RsCountTab::RsCountTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_warehouse(new RsWarehouseDropdown(context.providers, QStringLiteral("المخزن"), false)),
      m_dateButton(new IconTextButton(paintedIcon(IconGlyph::Calendar, QColor::fromRgba(AppColors::text)), {})),
      m_load(new IconTextButton(paintedIcon(IconGlyph::Grid, QColor::fromRgba(AppColors::text)),
                                QStringLiteral("تحميل ورقة الجرد"))),
      m_approve(new IconTextButton(paintedIcon(IconGlyph::CheckCircle, QColor::fromRgba(AppColors::background)),
                                   QStringLiteral("اعتماد الجرد"))),
      m_progress(new QProgressBar),
      m_waitRow(new QWidget),
      m_bookingLeft(wrappedLabel({}, ThemeRole::mutedText)),
      m_leaveWait(new QPushButton(QStringLiteral("ترك الانتظار"))),
      m_empty(rsEmpty(kRsCountEmptyText)),
      m_sheet(new RsCountSheetModel(this)),
      m_sheetView(new RsCountSheetView(m_sheet)),
      m_note(wrappedLabel(QStringLiteral("المواد التي تُترك فارغة لا تدخل في الجرد ولا تُسوَّى."),
                          ThemeRole::mutedText)),
      m_date(context.providers.platform().clock->now())
{
    m_dateButton->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    m_load->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    // A range of 0 to 0 shows a busy bar with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->setAccessibleName(QStringLiteral("جارٍ تحميل ورقة الجرد"));

    m_leaveWait->setProperty(ThemeProperty::role, ThemeRole::outlinedButton);
    auto* waitLayout = new QHBoxLayout(m_waitRow);
    waitLayout->setContentsMargins(0, 0, 0, 0);
    waitLayout->addWidget(m_bookingLeft, 1);
    waitLayout->addWidget(m_leaveWait);
    // Hidden until a wait's handler in startWait has something to show.
    m_waitRow->setVisible(false);

    auto* buttons = new QWidget;
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addWidget(m_dateButton, 1);
    buttonsLayout->addWidget(m_load, 1);
    auto* choice = new ResponsiveRow(Responsive::formFieldsOneLineFrom + 200);
    choice->addWidget(m_warehouse, 1);
    choice->addWidget(buttons, 1);
    // The buttons stand level with the field, under the chooser's label.
    connect(choice, &ResponsiveRow::arrangementChanged, buttons, [buttons, buttonsLayout](bool sideBySide) {
        buttonsLayout->setAlignment(sideBySide ? Qt::AlignBottom : Qt::Alignment());
        buttons->updateGeometry();
    });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeSize::cardSpacing);
    column->addWidget(choice);
    column->addWidget(m_progress);
    column->addWidget(m_waitRow);
    column->addWidget(m_empty);
    column->addWidget(m_sheetView);
    column->addWidget(m_note);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rsCard(QStringLiteral("الجرد الفعلي للمخزون"), content, {m_approve}));
    layout->addStretch(1);

    connect(m_warehouse, &RsListDropdown::changed, this, &RsCountTab::chooseWarehouse);
    connect(m_dateButton, &QPushButton::clicked, this,
            [this] { fireAndForget(pickDate(), QStringLiteral("Count date picker error")); });
    // Both go through start, so a press while either runs is ignored.
    connect(m_load, &QPushButton::clicked, this, [this] { start(&RsCountTab::load); });
    connect(m_approve, &QPushButton::clicked, this, [this] { start(&RsCountTab::approve); });
    // approve checks isLeft() once its attempt ends and reports the count as not approved.
    connect(m_leaveWait, &QPushButton::clicked, this, [this] {
        if (m_wait)
            m_wait->leave();
    });
    // Empty at first: the empty text shows, the sheet and approve stay hidden or disabled until a
    // load.
    showDate();
    showState();
}

void RsCountTab::chooseWarehouse(const std::optional<QString>& warehouseId)
{
    // Reselecting the same warehouse keeps what was typed; two empty optionals compare equal.
    if (warehouseId == m_chosenWarehouse)
        return;
    m_chosenWarehouse = warehouseId;
    // What was typed belongs to the other warehouse's sheet.
    clearSheet();
}

void RsCountTab::showDate()
{
    m_dateButton->setText(rsDate(m_date));
    // Said with what it is: a reader would speak the bare digits.
    m_dateButton->setAccessibleName(QStringLiteral("تاريخ الجرد ") + rsDate(m_date));
}

QCoro::Task<void> RsCountTab::pickDate()
{
    // The dialog may outlive the tab; members are read only after self is checked.
    QPointer<RsCountTab> self(this);
    DateOptions options;
    const QDateTime now = m_context.providers.platform().clock->now();
    options.day = m_date.toLocalTime().date();
    options.first = QDate(2020, 1, 1);
    // The latest day offered is today by the app's clock.
    options.last = now.toLocalTime().date();
    auto asking = DateDialog::ask(this, options);
    const std::optional<QDate> picked = co_await std::move(asking);
    // Checked left to right, so m_date is read only once self is known alive; picking the day
    // already shown keeps what was typed.
    if (!self || !picked || *picked == m_date.toLocalTime().date())
        co_return;
    // Midnight of the picked day; load and approve pass it to rsEndOfDay.
    m_date = QDateTime(*picked, QTime(0, 0));
    showDate();
    // What was typed belongs to the other day's sheet.
    clearSheet();
}

void RsCountTab::start(QCoro::Task<void> (RsCountTab::*operation)())
{
    // A second load or approve while one runs is dropped, not queued.
    if (m_busy)
        return;
    setBusy(true);
    QPointer<RsCountTab> self(this);
    auto run = [](QPointer<RsCountTab> self, QCoro::Task<void> work) -> QCoro::Task<void> {
        // Ends the run whatever happens, unless the tab went away meanwhile.
        struct Finish {
            QPointer<RsCountTab> self;
            // A local's destructor runs both when the work returns and when it throws, so busy is
            // cleared either way.
            ~Finish()
            {
                if (self)
                    self->setBusy(false);
            }
        } finish{self};
        co_await std::move(work);
    };
    // The operation's task is made here and handed to run, which awaits it inside the busy guard.
    fireAndForget(run(self, (this->*operation)()), QStringLiteral("Stock count error"));
}

QCoro::Task<void> RsCountTab::load()
{
    QPointer<RsCountTab> self(this);
    // Captured before any await: this load answers for this turn, warehouse and day only.
    const quint64 turn = m_choiceTurn;
    const std::optional<QString> chosen = m_chosenWarehouse;
    const QDateTime day = m_date;
    auto sheet = std::make_shared<RsLoadedSheet>();
    // The wait is made before the attempt so its row can show while the sheet is being read.
    RsOperation read = [chosen, until = rsEndOfDay(day), sheet,
                        wait = startWait()](RestaurantService& service) -> QCoro::Task<void> {
        QString warehouseId;
        if (chosen) {
            warehouseId = *chosen;
        } else {
            auto finding = service.defaultWarehouseId();
            warehouseId = co_await std::move(finding);
        }
        auto reading = service.countSheet(warehouseId, until, wait);
        sheet->rows = co_await std::move(reading);
        sheet->warehouseId = warehouseId;
    };
    setLoading(true);
    auto attempt = rsAttempt(m_context, std::move(read));
    // False when the attempt did not succeed; then only the wait row and progress change below.
    const bool loaded = co_await std::move(attempt);
    if (!self)
        co_return;
    // Both run whether or not the result is kept, so neither the progress nor the wait row
    // outlives the load.
    endWait();
    setLoading(false);
    // The choice changed meanwhile: this sheet is for a warehouse or a day
    // no longer chosen.
    if (!loaded || turn != m_choiceTurn)
        co_return;
    // clearSheet bumps the turn too, but only after the comparison above, and the new rows go in
    // right after.
    clearSheet();
    m_sheetWarehouse = sheet->warehouseId;
    m_sheetDate = day;
    if (!m_chosenWarehouse) {
        // Shown in the chooser: the default warehouse was counted.
        m_chosenWarehouse = sheet->warehouseId;
        // m_chosenWarehouse is set first, so if the chooser reports this as a change,
        // chooseWarehouse sees the same id and keeps the sheet.
        m_warehouse->setChosenId(m_chosenWarehouse);
    }
    m_sheet->setSheet(std::move(sheet->rows));
    showState();
}

QCoro::Task<void> RsCountTab::approve()
{
    QPointer<RsCountTab> self(this);
    std::vector<RsCountedQuantity> counted;
    for (int row = 0; row < m_sheet->rowCount(); ++row) {
        const std::optional<double> actual = m_sheet->counted(row);
        // An empty or unreadable field leaves that material out of the count.
        if (!actual)
            continue;
        // One refused quantity stops the whole approval, naming its material, before anything is
        // sent.
        if (!RsCountSheetModel::acceptable(*actual)) {
            rsSnack(m_context.snackBar, QStringLiteral("كمية غير صالحة: ") + m_sheet->material(row).name, true);
            co_return;
        }
        counted.push_back({m_sheet->material(row).id, *actual});
    }
    if (counted.empty()) {
        rsSnack(m_context.snackBar, QStringLiteral("أدخل كمية فعلية لمادة واحدة على الأقل"), true);
        co_return;
    }
    // A past day is counted at its last moment; today, now.
    const QDateTime now = m_context.providers.platform().clock->now();
    const QDateTime endOfDay = rsEndOfDay(m_sheetDate);
    // Example: approving today's sheet posts at the current moment; a past day's sheet posts at
    // that day's end.
    const QDateTime countDate = now > endOfDay ? endOfDay : now;
    const std::shared_ptr<RsBookingWait> wait = startWait();
    // Posted for the warehouse the sheet was loaded for, captured by value with the quantities and
    // user.
    RsOperation post = [counted = std::move(counted), countDate, userId = rsUserId(m_context.providers),
                        warehouseId = m_sheetWarehouse, wait](RestaurantService& service) -> QCoro::Task<void> {
        co_await service.approveCount(counted, countDate, userId, warehouseId, wait);
    };
    auto attempt = rsAttempt(m_context, std::move(post));
    const bool approved = co_await std::move(attempt);
    if (!self)
        co_return;
    endWait();
    // Checked before approved: leaving the wait gets its own warning whatever the attempt
    // returned.
    if (wait->isLeft()) {
        m_context.snackBar.showMessage(QStringLiteral("لم يُعتمد الجرد: تُرك انتظار احتساب المبيعات"),
                                       SnackBarHost::Kind::Warning);
        co_return;
    }
    if (!approved)
        co_return;
    rsSnack(m_context.snackBar, QStringLiteral("تم اعتماد الجرد وتسجيل تسويات المخزون"));
    // A fresh sheet with empty fields.
    co_await load();
}

void RsCountTab::clearSheet()
{
    // Any load in flight now finds a different turn and drops its rows.
    ++m_choiceTurn;
    // An editor open on the old sheet goes with it.
    m_sheet->clear();
    m_sheetWarehouse.clear();
    m_sheetDate = {};
    showState();
}

std::shared_ptr<RsBookingWait> RsCountTab::startWait()
{
    auto wait = std::make_shared<RsBookingWait>();
    // Only the newest wait is current; its handler ignores signals once another wait replaces it.
    m_wait = wait;
    // Shown once there is something to wait for; gone with the operation.
    // What is left to book, or, with nothing known to book, that earlier
    // sales are still being looked through.
    const auto show = [this, raw = wait.get()] {
        // The raw pointer, not the shared one, so the connection does not keep the wait alive.
        if (m_wait.get() != raw || raw->isLeft())
            return;
        const qint64 left = raw->left();
        // Example: left 3 shows the count of 3; left 0 while checking shows the checking text;
        // neither hides the row.
        m_bookingLeft->setText(left > 0
                                   ? QStringLiteral("بانتظار احتساب استهلاك المبيعات السابقة: بقي %1 بنداً").arg(left)
                                   : QStringLiteral("بانتظار التحقق من المبيعات السابقة"));
        m_waitRow->setVisible(left > 0 || raw->checking());
    };
    connect(wait.get(), &RsBookingWait::leftChanged, this, show);
    connect(wait.get(), &RsBookingWait::checkingChanged, this, show);
    return wait;
}

void RsCountTab::endWait()
{
    // Disconnected as well as reset, so a wait the service still holds can no longer reach the
    // handler.
    if (m_wait)
        disconnect(m_wait.get(), nullptr, this, nullptr);
    m_wait.reset();
    m_waitRow->setVisible(false);
}

void RsCountTab::setBusy(bool busy)
{
    m_busy = busy;
    showState();
}

void RsCountTab::setLoading(bool loading)
{
    m_loading = loading;
    showState();
}

void RsCountTab::showState()
{
    // Load stays enabled with a sheet shown, so a reload replaces it; approve needs a sheet and no
    // running operation; while loading only the progress replaces the empty text.
    const bool hasSheet = !m_sheet->isEmpty();
    m_progress->setVisible(m_loading);
    m_empty->setVisible(!hasSheet && !m_loading);
    m_sheetView->setVisible(hasSheet);
    m_note->setVisible(hasSheet);
    m_load->setEnabled(!m_busy);
    m_approve->setEnabled(!m_busy && hasSheet);
}

} // namespace norvelle
