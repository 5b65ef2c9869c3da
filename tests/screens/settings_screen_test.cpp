/*
 * Drives the settings screen through a test app the way a user would, by typing into its cards and
 * clicking save or the data-management buttons, then checks stored preferences, providers, snack
 * bar text and router path. SettingsFixture builds a TestApp whose printer backend is a fake with
 * two printers, and lets a test swap other platform services before the app is built. DataFixture
 * adds a seeded tenant, a backup service that writes into a temporary folder with a fixed clock,
 * and a page built directly over FakeFileDialogs. That fake's gate can keep a file dialog open, so
 * a test can act while an operation is still in flight.
 */
#include "platform/file_dialogs.h"
#include "printing/printing_fakes.h"
#include "screens/settings/company_card.h"
#include "screens/settings/settings_screen.h"
#include "services/backup/backup_fixture.h"
#include "screens/settings/clear_data_dialog.h"
#include "screens/settings/data_management_card.h"
#include "screens/settings/data_operation_flag.h"
#include "support/async.h"
#include "support/open_dialog.h"
#include "support/test_app.h"
#include "ui/confirm_dialog.h"
#include "ui/progress_button.h"
#include "ui/page_entry.h"
#include "ui/snack_bar_host.h"
#include "widgets/currency_editor.h"
#include "widgets/lan_link_card.h"
#include "widgets/link_client_section.h"
#include "widgets/printer_settings_card.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoro/QCoroSignal>
#include <QPromise>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

using namespace norvelle;
using norvelle::testing::FakePrinterBackend;
using norvelle::testing::TestApp;
using norvelle::testing::openDialog;
using norvelle::testing::waitUntil;

namespace {

// The success text after a full save; tests compare against it to tell a complete save from an
// error.
const QString kSaved = u"تم حفظ الإعدادات بنجاح"_qs;

// Answers both kinds of file dialog with one preset answer and counts each opening; an empty
// optional stands for a cancelled dialog.
class FakeFileDialogs final : public FileDialogs {
public:
    // Returned by whichever dialog opens next; tests reset it to std::nullopt to act as a cancel.
    std::optional<QString> answer;
    // Lets a test prove that a second operation never reached its file dialog.
    int opened = 0;
    QString proposed; // by the last save dialog
    // While set, a dialog stays open until release().
    bool held = false;

    // The gate starts unfinished, so a held dialog waits on its future until release() finishes
    // it; once finished, every later held dialog passes straight through.
    FakeFileDialogs() { m_gate.start(); }
    void release() { m_gate.finish(); }

    QCoro::Task<std::optional<QString>> chooseFileToOpen(QString, QStringList) override
    {
        ++opened;
        if (held)
            co_await m_gate.future();
        co_return answer;
    }
    // Records the proposed path before any wait, so a test can read it while the dialog is still
    // held open.
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString, QString proposedPath, QStringList) override
    {
        ++opened;
        proposed = proposedPath;
        if (held)
            co_await m_gate.future();
        co_return answer;
    }

private:
    QPromise<void> m_gate;
};

// The platform hook installs the fake printers first and then runs adjust, so adjust can also
// replace preferences or other services.
struct SettingsFixture {
    explicit SettingsFixture(std::function<void(PlatformServices&)> adjust = {})
        : test({}, [this, adjust](PlatformServices& platform) {
              platform.printerBackend = printers;
              if (adjust)
                  adjust(platform);
          })
    {
        // These are the two entries the printer card lists; the receipt tests find Front by name
        // and pick entries by index.
        printers->printers = {{u"Kitchen"_qs, false}, {u"Front"_qs, true}};
    }

    // Opened from the home screen, as the user does.
    SettingsScreen* open()
    {
        // Going home first puts settings on top of /home, so a save that closes the page lands
        // back on /home, which the limit test checks.
        router().go(u"/home"_qs);
        // Keeps the push's task alive; a later open() replaces the previous one.
        pushed.emplace(router().push(u"/settings"_qs));
        auto* page = qobject_cast<SettingsScreen*>(router().currentPage());
        // The client body has no printer card, so the wait is skipped there; elsewhere it keeps
        // tests from reading the receipt chooser before the printers have loaded.
        if (page && page->printerCard())
            waitUntil([page] { return !page->printerCard()->isLoadingPrinters(); });
        return page;
    }
    AppRouter& router() { return test.app->router(); }
    ProviderGraph& providers() { return test.app->providers(); }
    PreferencesStore& prefs() { return *providers().platform().preferences; }
    QString snack() { return test.app->context().snackBar.currentText(); }
    SnackBarHost::Kind snackKind() { return test.app->context().snackBar.currentKind(); }

    // Answers the confirmation that is about to open.
    void answerConfirmation(bool yes)
    {
        // The dialog opens asynchronously after the request signal, so this waits until one is
        // visible; ASSERT_TRUE in a void helper returns early on timeout.
        ASSERT_TRUE(waitUntil([] {
            for (QWidget* w : QApplication::allWidgets())
                if (qobject_cast<ConfirmDialog*>(w) && w->isVisible())
                    return true;
            return false;
        }));
        // Clicks on the first visible ConfirmDialog that allWidgets yields.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* dialog = qobject_cast<ConfirmDialog*>(w); dialog && dialog->isVisible())
                return (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    }

    std::shared_ptr<FakePrinterBackend> printers = std::make_shared<FakePrinterBackend>();
    TestApp test;
    std::optional<QCoro::Task<QVariant>> pushed;
};

// Treats the last combo box in the printer card as the customer receipt chooser, which relies on
// it being created after any other combo box in that card.
QComboBox* receiptChooser(SettingsScreen* page)
{
    return page->printerCard()->findChildren<QComboBox*>().last();
}

} // namespace

// Each case starts from a stored limit of 3, and only " 5 " replaces it, so the value is trimmed
// before it is read. Zero, negatives, text, fractions and empty input leave 3 in place, yet the
// save still reports success and returns home.
TEST(SettingsScreen, TheLimitIsStoredOnlyWhenItIsAWholeNumberAbove0)
{
    const struct {
        const char* typed;
        qint64 stored;
    } cases[] = {{" 5 ", 5}, {"0", 3}, {"-1", 3}, {"abc", 3}, {"2.5", 3}, {"", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh fixture per case keeps one case's stored value from leaking into the next.
        SettingsFixture f;
        f.prefs().setInt(u"max_linked_devices"_qs, 3);
        SettingsScreen* page = f.open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->lanLinkCard()->maxDevicesField()->text(), u"3");
        page->lanLinkCard()->maxDevicesField()->setText(QString::fromUtf8(c.typed));
        page->saveButton()->click();
        EXPECT_EQ(f.prefs().getInt(u"max_linked_devices"_qs), c.stored);
        EXPECT_EQ(f.snack(), kSaved) << "a limit that does not read is ignored without a message";
        EXPECT_EQ(f.router().currentPath(), u"/home") << "saving closes the settings";
    }
}

// A blank name is stored as empty rather than replaced by the default. Choosing entry 0 removes
// the receipt key instead of storing a value. The added currency row's lowercase code is
// upper-cased, and its comma decimal is read as 2.5.
TEST(SettingsScreen, SaveStoresTheNameThePrintersAndTheCurrencies)
{
    SettingsFixture f;
    f.prefs().setString(u"customer_receipt_printer"_qs, u"Front"_qs);
    SettingsScreen* page = f.open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->companyCard()->nameField()->text(), u"اسم الشركة") << "the default while nothing is stored";
    EXPECT_EQ(receiptChooser(page)->currentText(), u"Front");

    page->companyCard()->nameField()->setText(u"  "_qs);
    Q_EMIT receiptChooser(page)->activated(0); // "الطابعة الافتراضية"
    page->currencyEditor()->addRow();
    page->currencyEditor()->findChild<QLineEdit*>(u"currency_code_1"_qs)->setText(u"eur"_qs);
    page->currencyEditor()->findChild<QLineEdit*>(u"currency_rate_1"_qs)->setText(u"2,5"_qs);
    page->saveButton()->click();

    EXPECT_EQ(f.snack(), kSaved);
    EXPECT_EQ(f.prefs().getString(u"company_name"_qs), u""_qs) << "an empty name is stored as empty";
    EXPECT_EQ(f.providers().companyName.read(), u""_qs) << "the shown name follows at once";
    EXPECT_FALSE(f.prefs().containsKey(u"customer_receipt_printer"_qs));
    // With no category given a printer, category_printers is stored as an empty JSON object.
    EXPECT_EQ(f.prefs().getString(u"category_printers"_qs), u"{}"_qs);
    const CurrencyBook book = CurrencyBook::fromPrefs(f.prefs());
    // others() holds two entries after one row is added, and the added row is the second.
    ASSERT_EQ(book.others().size(), 2u);
    // All three text fields of the stored currency take the upper-cased code typed into the row.
    EXPECT_EQ(book.others()[1], (AppCurrency{u"EUR"_qs, u"EUR"_qs, u"EUR"_qs, 2.5}));

    // A settings page opened after the save shows what was saved.
    f.prefs().setString(u"company_name"_qs, u"مطعم النيل"_qs);
    // Invalidating makes the provider reread the stored name, so the newly opened page shows it.
    f.providers().companyName.invalidate();
    page = f.open();
    EXPECT_EQ(page->companyCard()->nameField()->text(), u"مطعم النيل");
}

// Row 0's code is changed to the base's code, making it a duplicate. Validation therefore fails
// before any write, so none of the six keys exists afterwards, including those from the other
// cards.
TEST(SettingsScreen, AnInvalidCurrencyBlocksTheWholeSave)
{
    SettingsFixture f;
    SettingsScreen* page = f.open();
    ASSERT_NE(page, nullptr);
    page->companyCard()->nameField()->setText(u"مطعم"_qs);
    page->lanLinkCard()->maxDevicesField()->setText(u"5"_qs);
    Q_EMIT receiptChooser(page)->activated(1);
    page->currencyEditor()->findChild<QLineEdit*>(u"currency_code_0"_qs)->setText(u"sdg"_qs); // the base's code
    page->saveButton()->click();

    EXPECT_EQ(f.snack(), u"صحّح بيانات العملات (رمز مكرر أو سعر صرف غير صالح) قبل الحفظ");
    EXPECT_EQ(f.snackKind(), SnackBarHost::Kind::Error);
    for (const char* key : {"company_name", "max_linked_devices", "customer_receipt_printer", "category_printers",
                            "base_currency", "currencies_json"})
        EXPECT_FALSE(f.prefs().containsKey(QString::fromLatin1(key))) << key;
    EXPECT_EQ(f.router().currentPage(), page) << "the page stays open with its values";
}

// The store stops writing after the currencies' first key: the save must not
// claim success, nor close, for what it could not store.
TEST(SettingsScreen, ASaveThatFailsPartWaySaysSoAndStaysOpen)
{
    // The store lives in its own temporary folder, so its folder can be replaced below without
    // touching other tests.
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"prefs"_qs);
    QDir().mkpath(folder);
    std::shared_ptr<PreferencesStore> store = PreferencesStore::open(folder + u"/preferences.json"_qs);
    // The handler runs once base_currency has been written, and replaces the folder with a plain
    // file so every later write fails.
    QObject::connect(store.get(), &PreferencesStore::changed, [folder](const QString& key) {
        if (key != u"base_currency")
            return;
        // A file where the folder was: nothing can be written there any more.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        blocker.open(QIODevice::WriteOnly);
    });
    // adjust replaces the app's preferences with this store.
    SettingsFixture f([store](PlatformServices& platform) { platform.preferences = store; });
    SettingsScreen* page = f.open();
    ASSERT_NE(page, nullptr);
    page->companyCard()->nameField()->setText(u"مطعم"_qs);
    page->lanLinkCard()->maxDevicesField()->setText(u"5"_qs);
    page->saveButton()->click();

    EXPECT_EQ(f.snackKind(), SnackBarHost::Kind::Error);
    EXPECT_NE(f.snack(), kSaved);
    EXPECT_FALSE(f.snack().isEmpty());
    EXPECT_EQ(f.router().currentPage(), page);
    // isBusy being false means the button is usable again after the failure.
    EXPECT_FALSE(page->saveButton()->isBusy()) << "the user can try again";
    // The name was stored before base_currency and shows in the provider, while the limit is
    // absent from the store.
    EXPECT_EQ(f.providers().companyName.read(), u"مطعم") << "what was stored is what shows";
    EXPECT_FALSE(store->containsKey(u"max_linked_devices"_qs));
}

// An unreadable file, an empty file and a missing path each give the same read error and store
// nothing. A real 20x10 image is stored at once, before any save, and switches the card to its
// logo state: remove button shown and pick text changed.
TEST(SettingsScreen, ALogoIsStoredAtOnceOnlyWhenItsBytesAreAPicture)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(u"logo.png"_qs);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString empty = dir.filePath(u"empty.png"_qs);
    QFile(empty).open(QIODevice::WriteOnly);
    const QString picture = dir.filePath(u"real.png"_qs);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));

    SettingsFixture f;
    auto dialogs = std::make_shared<FakeFileDialogs>();
    // Built directly rather than through the router so that the fake dialogs can be passed in.
    SettingsScreen page(f.test.app->context(), dialogs);
    page.show();
    CompanyCard* card = page.companyCard();
    EXPECT_FALSE(card->showsLogo());
    EXPECT_TRUE(card->removeButton()->isHidden());
    EXPECT_EQ(card->pickButton()->text(), u"اختيار شعار");

    for (const QString& path : {text, empty, dir.filePath(u"missing.png"_qs)}) {
        dialogs->answer = path;
        // Runs the pick coroutine to completion before the checks read the snack and the store.
        norvelle::testing::await(page.pickLogo());
        EXPECT_EQ(f.snack(), u"تعذر قراءة ملف الصورة");
        EXPECT_FALSE(f.prefs().containsKey(u"company_logo_base64"_qs));
    }

    dialogs->answer = picture;
    norvelle::testing::await(page.pickLogo());
    EXPECT_EQ(f.snack(), u"تم حفظ شعار الشركة");
    EXPECT_TRUE(f.prefs().containsKey(u"company_logo_base64"_qs));
    EXPECT_TRUE(card->showsLogo()) << "shown before any save";
    EXPECT_FALSE(card->removeButton()->isHidden());
    EXPECT_EQ(card->pickButton()->text(), u"تغيير الشعار");

    // Removing deletes the stored logo at once and hides the remove button again.
    card->removeButton()->click();
    EXPECT_EQ(f.snack(), u"تم حذف الشعار، سيُستخدم اسم الشركة");
    EXPECT_FALSE(f.prefs().containsKey(u"company_logo_base64"_qs));
    EXPECT_TRUE(card->removeButton()->isHidden());
}

// Declining leaves device_role unset and the page open. Confirming sets the role to client and
// clears only the in-memory user; auth_user_id and link_host_ip stay stored. The app then routes
// to /login.
TEST(SettingsScreen, TurningIntoAClientKeepsTheStoredSignInAndGoesToLogin)
{
    SettingsFixture f;
    f.prefs().setString(u"auth_user_id"_qs, u"u1"_qs);
    f.prefs().setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    LocalEmployee user;
    user.id = u"u1"_qs;
    user.role = u"admin"_qs;
    f.providers().currentUser.set(user);
    SettingsScreen* page = f.open();
    ASSERT_NE(page, nullptr);

    // Declining changes nothing.
    Q_EMIT page->lanLinkCard()->switchToClientRequested();
    f.answerConfirmation(false);
    // Gives the declined request time to finish before its outcome is checked.
    QTest::qWait(20);
    EXPECT_FALSE(f.prefs().containsKey(u"device_role"_qs));
    EXPECT_EQ(f.router().currentPage(), page);

    Q_EMIT page->lanLinkCard()->switchToClientRequested();
    f.answerConfirmation(true);
    ASSERT_TRUE(waitUntil([&] { return f.router().currentPath() == u"/login"; }));
    EXPECT_EQ(f.prefs().getString(u"device_role"_qs), u"client"_qs);
    EXPECT_EQ(f.prefs().getString(u"auth_user_id"_qs), u"u1"_qs);
    EXPECT_FALSE(f.providers().currentUser.read().has_value());
    EXPECT_EQ(f.prefs().getString(u"link_host_ip"_qs), u"192.168.1.20"_qs);
    EXPECT_TRUE(f.providers().isClientDevice.read());
    EXPECT_EQ(f.snack(), u"تحوّل الجهاز إلى عميل. اذهب لشاشة تسجيل الدخول للربط.");
}

// With device_role stored as client and deviceRole invalidated so the providers reread it, the
// page builds only the client section. The save button, company card and printer card accessors
// all return null.
TEST(SettingsScreen, AClientSeesOnlyItsLinkAndTurnsBackIntoAMainCashier)
{
    SettingsFixture f;
    f.prefs().setString(u"device_role"_qs, u"client"_qs);
    f.prefs().setString(u"link_host_ip"_qs, u"192.168.1.20"_qs);
    f.prefs().setInt(u"link_host_port"_qs, 8781);
    f.providers().deviceRole.invalidate();
    SettingsScreen* page = f.open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isClientBody());
    EXPECT_EQ(page->saveButton(), nullptr);
    EXPECT_EQ(page->companyCard(), nullptr);
    EXPECT_EQ(page->printerCard(), nullptr);
    ASSERT_NE(page->clientSection(), nullptr);
    EXPECT_EQ(page->clientSection()->statusText(), u"غير متصل حالياً - جارٍ محاولة إعادة الاتصال");
    // Emitting connectedChanged on the link client moves the status to the connected text, which
    // includes the stored host and port.
    Q_EMIT f.providers().lanLinkClient.read()->connectedChanged(true);
    EXPECT_EQ(page->clientSection()->statusText(), u"متصل بالكاشير الرئيسي (192.168.1.20:8781)");

    // Turning back rebuilds the same page with the main body and removes the stored host and port.
    // Data management stays hidden because no user is signed in.
    Q_EMIT page->clientSection()->switchToHostRequested();
    f.answerConfirmation(true);
    ASSERT_TRUE(waitUntil([&] { return !page->isClientBody(); }));
    EXPECT_EQ(f.router().currentPage(), page) << "the settings stay, now with the main body";
    EXPECT_FALSE(f.prefs().containsKey(u"link_host_ip"_qs));
    EXPECT_FALSE(f.prefs().containsKey(u"link_host_port"_qs));
    EXPECT_EQ(f.snack(), u"عاد الجهاز كاشيراً رئيسياً.");
    ASSERT_NE(page->saveButton(), nullptr);
    EXPECT_TRUE(page->dataManagementSlot()->isHidden()) << "nobody is signed in";
}

// Without a stored host, the status gives only the disconnected text, with no reconnect part, and
// the section does not show itself connected.
TEST(SettingsScreen, AClientWithoutAStoredAddressMakesNoPromiseToReconnect)
{
    SettingsFixture f;
    f.prefs().setString(u"device_role"_qs, u"client"_qs);
    f.providers().deviceRole.invalidate();
    SettingsScreen* page = f.open();
    ASSERT_NE(page->clientSection(), nullptr);
    EXPECT_EQ(page->clientSection()->statusText(), u"غير متصل حالياً");
    EXPECT_FALSE(page->clientSection()->showsConnected());
}

namespace {

// Shared by seeding, signing in and row counting, so all three refer to the same tenant.
const QString kTenantId = u"t1"_qs;

// An administrator of tenant t1 signed in (and remembered), one row of the
// tenant in every table, backups and safety copies in the test's own
// folders, and the settings page open over a file dialog the test answers.
struct DataFixture : SettingsFixture {
    // The members, including page, are already built when this body runs, so the page sees the
    // seeding, the backup service and the sign-in through the providers. The data card, for
    // instance, appears only once the admin is set.
    DataFixture()
    {
        norvelle::testing::seedTenant(*db, kTenantId);
        providers().tenantBackupService.set(service);
        prefs().setString(u"auth_user_id"_qs, u"u1"_qs);
        signIn(u"admin"_qs, kTenantId);
        page->show();
    }

    // Replaces the current user; the card test calls it repeatedly on one page with different
    // roles and tenants.
    void signIn(const QString& role, const QString& tenant)
    {
        LocalEmployee user;
        user.id = u"u1"_qs;
        user.role = role;
        user.beneficiaryId = tenant;
        providers().currentUser.set(user);
    }
    // Pastes the table name into the SQL and binds the tenant as ?1; it returns -1 when the count
    // column can't be read.
    qint64 rows(const QString& table, const QString& tenant = kTenantId)
    {
        const auto found = norvelle::testing::await(
            db->customSelect(u"SELECT count(*) AS n FROM %1 WHERE beneficiary_id = ?1"_qs.arg(table), {tenant}));
        return found.front().integer(u"n"_qs).value_or(-1);
    }
    // Exports the tenant's data and saves it as <tenant>.json in the temporary folder, returning
    // the path for a file dialog to answer with.
    QString writeBackupOf(const QString& tenant)
    {
        const QString path = dir.filePath(tenant + u".json"_qs);
        auto file = std::make_shared<const TenantBackupFile>(
            norvelle::testing::await(service->exportFile(tenant, std::nullopt)));
        norvelle::testing::await(TenantBackupService::saveTo(file, path));
        return path;
    }
    // Safety copies are the files in Documents/norvelle_backups inside the temporary folder, the
    // same place the service's AppPaths point to.
    QStringList safetyCopies() const
    {
        return QDir(dir.filePath(u"Documents/norvelle_backups"_qs)).entryList(QDir::Files);
    }
    DataManagementCard* card() const { return page->dataManagementCard(); }

    QTemporaryDir dir;
    // Read from the base fixture's providers, which exist because the base is constructed before
    // these members.
    std::shared_ptr<AppDatabase> db = providers().database.read();
    // 14 March 2026, 09:30.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 12)));
    // Maps Documents into the temporary folder, so backups and safety copies land where
    // safetyCopies() looks and are removed with the fixture.
    std::shared_ptr<TenantBackupService> service = std::make_shared<TenantBackupService>(db, clock, [this] {
        return AppPaths(dir.filePath(u"Documents"_qs), dir.path());
    });
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    // Declared last, so it is built after the dialogs it uses and destroyed first.
    std::unique_ptr<SettingsScreen> page = std::make_unique<SettingsScreen>(test.app->context(), dialogs);
};

} // namespace

// Only an admin with a non-empty tenant shows the card. The loop reuses one page, so each sign-in
// must update the slot without reopening.
TEST(SettingsData, TheCardIsForAnAdministratorOfATenantOnly)
{
    const struct {
        const char* role;
        const char* tenant;
        bool shown;
    } cases[] = {{"admin", "t1", true}, {"admin", "", false}, {"cashier", "t1", false}, {"manager", "t1", false}};
    DataFixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role + std::string(" of '") + c.tenant + "'");
        f.signIn(QString::fromUtf8(c.role), QString::fromUtf8(c.tenant));
        // Waits rather than checking at once, because the visibility may follow the provider
        // change later.
        EXPECT_TRUE(waitUntil([&] { return f.page->dataManagementSlot()->isHidden() != c.shown; }));
    }
}

// Export proposes a clock-based name in Documents, writes to the chosen path and reports the row
// count in the snack. It makes no safety copy, and the card leaves busy afterwards.
TEST(SettingsData, ExportSavesTheFileUnderTheProposedNameWithoutASafetyCopy)
{
    DataFixture f;
    const QString path = f.dir.filePath(u"chosen.json"_qs);
    f.dialogs->answer = path;
    f.card()->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.snack() == u"تم حفظ النسخة الاحتياطية (30 سجل)"; }));
    EXPECT_EQ(f.dialogs->proposed, f.dir.filePath(u"Documents/norvelle_backup_20260314_0930.json"_qs))
        << "offered in the Documents folder";
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const TenantBackup backup = TenantBackup::fromJsonBytes(saved.readAll());
    EXPECT_EQ(backup.beneficiaryId, kTenantId);
    // Matches the count reported in the snack text.
    EXPECT_EQ(backup.totalRows(), 30);
    EXPECT_TRUE(f.safetyCopies().isEmpty());
    EXPECT_FALSE(f.card()->showsBusy());
}

// The backup is written before the later category is added, so restoring drops the count from 2
// back to 1.
TEST(SettingsData, RestoreEndsTheSessionEvenWhenThePageClosedMeanwhile)
{
    DataFixture f;
    f.dialogs->answer = f.writeBackupOf(kTenantId);
    norvelle::testing::await(f.db->customStatement(
        u"INSERT INTO local_categories (beneficiary_id, id, name, updated_at) VALUES ('t1', 'added-later', 'x', 0)"_qs));
    ASSERT_EQ(f.rows(u"local_categories"_qs), 2);

    f.card()->restoreButton()->click();
    auto* confirm = openDialog<ConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    // The confirmation lists the counts read from the chosen backup before anything is replaced.
    EXPECT_TRUE(confirm->textLabel()->text().contains(u"الفواتير: 1\nالورديات: 1\nإجمالي السجلات: 30"));
    confirm->confirmButton()->click();
    // Destroying the page right after confirming checks that the restore still ends the session,
    // removes the stored sign-in, writes a safety copy and clears the shared DataOperationFlag.
    f.page.reset(); // closed before the restore is done

    ASSERT_TRUE(waitUntil([&] { return f.router().currentPath() == u"/login"; }));
    EXPECT_FALSE(f.providers().currentUser.read().has_value());
    EXPECT_FALSE(f.prefs().containsKey(u"auth_user_id"_qs)) << "the stored sign-in is gone";
    EXPECT_EQ(f.rows(u"local_categories"_qs), 1) << "the backup's rows replaced the later ones";
    ASSERT_EQ(f.safetyCopies().size(), 1);
    // The path reads left to right inside the Arabic line, as one run.
    const QString copy = f.dir.filePath(u"Documents/norvelle_backups/"_qs + f.safetyCopies().front());
    // U+2066 and U+2069 are the Unicode left-to-right isolate and pop-directional-isolate marks
    // around the path.
    EXPECT_EQ(f.snack(), u"تمت استعادة 30 سجل. سجّل الدخول مجدداً.\nنسخة أمان من البيانات السابقة: \u2066"_qs + copy
                             + u"\u2069"_qs);
    EXPECT_FALSE(DataOperationFlag::instance().isSet());
}

// A t1 admin restoring t2's file gets an error naming t2. No safety copy is made, the user stays
// signed in, and the card leaves busy.
TEST(SettingsData, AnotherTenantsBackupIsRefusedBeforeAnySafetyCopy)
{
    DataFixture f;
    norvelle::testing::seedTenant(*f.db, u"t2"_qs);
    f.dialogs->answer = f.writeBackupOf(u"t2"_qs);
    f.card()->restoreButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !f.snack().isEmpty(); }));
    EXPECT_EQ(f.snack(), u"هذه النسخة تخص مستفيداً/شركة أخرى (t2) - لا يمكن استعادتها إلا بنفس رقم المستفيد");
    EXPECT_EQ(f.snackKind(), SnackBarHost::Kind::Error);
    EXPECT_TRUE(f.safetyCopies().isEmpty());
    EXPECT_TRUE(f.providers().currentUser.read().has_value());
    EXPECT_FALSE(f.card()->showsBusy());
}

// With the save dialog held open, the export stays in flight. A second page built meanwhile also
// shows busy, and restore, clear and export requests from either page open no file dialog and no
// ClearDataDialog.
TEST(SettingsData, OneOperationRunsAtATimeOnEveryPage)
{
    DataFixture f;
    f.dialogs->held = true;
    f.card()->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.dialogs->opened == 1; }));
    EXPECT_TRUE(f.card()->showsBusy());
    SettingsScreen second(f.test.app->context(), f.dialogs);
    second.show();
    EXPECT_TRUE(second.dataManagementCard()->showsBusy()) << "a page opened meanwhile starts nothing either";

    Q_EMIT f.card()->restoreRequested();
    Q_EMIT second.dataManagementCard()->clearRequested();
    Q_EMIT second.dataManagementCard()->exportRequested();
    QTest::qWait(50);
    EXPECT_EQ(f.dialogs->opened, 1);
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_FALSE(qobject_cast<ClearDataDialog*>(w) && w->isVisible());

    // Reset before release, so the held dialog returns no path and the export ends as a cancel.
    f.dialogs->answer.reset(); // the save dialog is cancelled
    f.dialogs->release();
    // Both cards leave busy together once the single operation ends.
    ASSERT_TRUE(waitUntil([&] { return !f.card()->showsBusy(); }));
    EXPECT_FALSE(second.dataManagementCard()->showsBusy());
    EXPECT_TRUE(f.snack().isEmpty()) << "a cancelled save says nothing";
}

// The confirm button enables only when the trimmed text equals the word exactly. Surrounding
// spaces pass; extra words, an added letter and empty text do not.
TEST(SettingsData, ClearingGoesOnOnlyWithTheTypedWord)
{
    DataFixture f;
    f.card()->clearButton()->click();
    auto* dialog = openDialog<ClearDataDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->wordField()->hasFocus() || waitUntil([&] { return dialog->wordField()->hasFocus(); }));
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"تفريغ", true}, {" تفريغ ", true}, {"تفريغ البيانات", false}, {"", false}, {"تفريغا", false}};
    for (const auto& c : cases) {
        dialog->wordField()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog->confirmButton()->isEnabled(), c.enabled) << c.typed;
    }
    // Clicking a disabled confirm does nothing, and cancel then closes the dialog, so sale events
    // remain and no safety copy is made.
    dialog->wordField()->setText(u"تفريغ البيانات"_qs);
    dialog->confirmButton()->click();
    dialog->cancelButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(f.rows(u"local_sale_events"_qs), 1);
    EXPECT_TRUE(f.safetyCopies().isEmpty());

    // The padded word is accepted. Clearing removes the tenant's sale events and shifts but keeps
    // its employee row, and makes one safety copy whose file name ends the message just before the
    // isolate mark.
    f.card()->clearButton()->click();
    dialog = openDialog<ClearDataDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->wordField()->setText(u" تفريغ "_qs);
    dialog->confirmButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f.snack().startsWith(u"تم تفريغ البيانات. نسخة أمان: "); }));
    EXPECT_EQ(f.rows(u"local_sale_events"_qs), 0);
    EXPECT_EQ(f.rows(u"local_shifts"_qs), 0);
    EXPECT_EQ(f.rows(u"local_employees"_qs), 1);
    ASSERT_EQ(f.safetyCopies().size(), 1);
    EXPECT_TRUE(f.snack().endsWith(f.safetyCopies().front() + u"\u2069"_qs)) << "the path, isolated";
}

// The page opens on a control that says what it is, never on the unnamed
// pane its cards scroll in.
TEST(SettingsScreen, TheKeysStartOnANamedControl)
{
    SettingsFixture f;
    SettingsScreen* page = f.open();
    ASSERT_NE(page, nullptr);
    // The widget pageStart returns must not be a scroll area and must carry a non-empty accessible
    // name.
    QWidget* start = pageStart(page);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(start), nullptr);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(start)->text(QAccessible::Name).isEmpty());
}
